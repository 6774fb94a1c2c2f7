#include "uGravacaoConfiguracoes.h"
#include "DBComponents.h"

#include "vtUnidadeConjunta.h"

#include <QRegularExpression>
#include <cstdint>
#include <limits>

const char* const kSqlConfiguracaoDialogo =
    "select codconfiguracao, delivery_tempoverificacao, delivery_datahoraimportacaoexportacao, "
    "delivery_cargacompletagrupos, delivery_cargacompletaproduto, delivery_nomebanco, delivery_tiporeserva, "
    "delivery_qtdreserva, delivery_user_id, delivery_tempoverificacaopedido, delivery_usuario, delivery_senha, "
    "delivery_producao, delivery_diassemmovimentacaonaoenviar, sequenciaunificada, zerarsequenciadiaria, "
    "zerarsequenciadiariabalcao from configuracao";
const char* const kSqlConfiguracao2Dialogo =
    "select delivery_usar_restaurante, delivery_nao_atualizar_produtos, delivery_nao_atualizar_pedidos, "
    "identificacaoacrescimo, aceitarpedidodeliveryrestauranteautomatico, zerasequenciadiariadeliveryerestaurante, "
    "importardositeesalvarcomofechada, importaremandamento, importaraberto, importarfinalizado, "
    "naoimprimirimportacaodelivery, codconfiguracao from configuracao2";

const char* const kCamposConferidos[3] = {"delivery_qtdreserva", "delivery_tempoverificacao",
                                           "delivery_tempoverificacaopedido"};

QString RecusaDoCampo(const QString& coluna, const QString& texto)
{
    const QString t = texto.trimmed();
    if (coluna == QLatin1String("delivery_qtdreserva")) {
        // "5," and ",5" are numbers; a separator alone is not.
        static const QRegularExpression numero(QStringLiteral("^(\\d+([.,]\\d*)?|[.,]\\d+)$"));
        if (t.isEmpty() || numero.match(t).hasMatch())
            return QString();
        return QStringLiteral("Reserva: informe um número (por exemplo 5 ou 2,5) ou deixe em branco.");
    }
    const char* nome = coluna == QLatin1String("delivery_tempoverificacao")         ? "Cadastros"
                       : coluna == QLatin1String("delivery_tempoverificacaopedido") ? "Importar Pedidos"
                                                                                     : nullptr;
    if (!nome)
        return QString();
    static const QRegularExpression inteiro(QStringLiteral("^\\d+$"));
    if (!inteiro.match(t).hasMatch())
        return QString::fromLatin1(nome) + QStringLiteral(": informe o intervalo em milissegundos, maior que zero.");
    // Leading zeros count for nothing; past ten digits it is too large anyway.
    QString digitos = t;
    while (digitos.size() > 1 && digitos.front() == u'0')
        digitos.remove(0, 1);
    const qint64 ms = digitos.size() <= 10 ? digitos.toLongLong() : std::numeric_limits<qint64>::max();
    if (ms <= 0)
        return QString::fromLatin1(nome) + QStringLiteral(": informe o intervalo em milissegundos, maior que zero.");
    if (ms > std::numeric_limits<int32_t>::max())
        return QString::fromLatin1(nome) +
               QStringLiteral(": intervalo grande demais; o maior aceito é %1 milissegundos.")
                   .arg(std::numeric_limits<int32_t>::max());
    return QString();
}

TLinhasConfiguracoes LerLinhasConfiguracoes(plat::TDBConnection& local, const QString& sqlConfiguracao,
                                            const QString& sqlConfiguracao2)
{
    TLinhasConfiguracoes linhas;
    for (auto [sql, destino] : {std::pair{sqlConfiguracao, &linhas.Configuracao},
                                std::pair{sqlConfiguracao2, &linhas.Configuracao2}}) {
        plat::TDBQuery q(&local);
        q.SetSQL(sql);
        q.Open();
        *destino = q.CopiarLinhas();
    }
    return linhas;
}

namespace {

// Locks each edited row by the key it was read with; false when one is gone.
// An update of a row that is gone changes nothing and raises nothing, so
// its edits would be lost unseen; locked, the row cannot go before the commit.
bool TravarLinhasEditadas(plat::TDBConnection& local, const plat::TEdicoesConsulta& edicoes)
{
    for (const auto& linha : edicoes.Linhas) {
        QStringList onde;
        for (qsizetype i = 0; i < edicoes.Chaves.size(); ++i)
            onde << edicoes.Chaves[i] + QStringLiteral(" = :k%1").arg(i);
        plat::TDBQuery q(&local);
        q.SetSQL(QStringLiteral("select 1 from %1 where %2 for update")
                     .arg(edicoes.Tabela, onde.join(QLatin1String(" and "))));
        for (qsizetype i = 0; i < linha.ValoresChave.size(); ++i)
            q.ParamByName(QStringLiteral("k%1").arg(i)) = linha.ValoresChave[i];
        q.Open();
        if (q.IsEmpty())
            return false;
    }
    return true;
}

}  // namespace

TGravacaoConfiguracoes GravarConfiguracoes(plat::TDBConnection& local, const TEdicoesConfiguracoes& edicoes,
                                           const std::function<void(const QString&)>& pontoDeFalha)
{
    auto ponto = [&](const char* passo) {
        if (pontoDeFalha)
            pontoDeFalha(QString::fromLatin1(passo));
    };
    vt::TUnidadeConjunta unidade(local, vt::TUnidadeConjunta::TModo::Propria);
    TGravacaoConfiguracoes gravacao;
    for (const plat::TEdicoesConsulta* e : {&edicoes.Configuracao, &edicoes.Configuracao2})
        if (!TravarLinhasEditadas(local, *e))
            gravacao.TabelasSemLinha << e->Tabela;
    // Nothing of either: the unit is undone as it goes.
    if (!gravacao.Gravado())
        return gravacao;
    ponto("configuracao");
    plat::TDBQuery::GravarEdicoes(local, edicoes.Configuracao);
    ponto("configuracao2");
    plat::TDBQuery::GravarEdicoes(local, edicoes.Configuracao2);
    ponto("commit");
    unidade.Commit();
    return gravacao;
}
