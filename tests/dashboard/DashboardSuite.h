#pragma once
// The suite's local database with the outbox empty, a dashboard key, the
// dashboard stand-in as the service, the error log in a folder of the test's
// own, and the helpers the sender's and the engine's tests share.
#include "Clock.h"
#include "ConexaoLocalSuite.h"
#include "Controller.DashboardMovimento.h"
#include "DashboardStandIn.h"
#include "LogErros.h"
#include "PastaPrograma.h"
#include "uDashboardSync.h"
#include "vtPoolQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <functional>

namespace testsupport {

inline const QString CnpjA = QStringLiteral("11111111000111");
inline const QString CnpjB = QStringLiteral("22222222000122");
inline const QString ChaveApi = QStringLiteral("chave-secreta-do-painel");

class DashboardSuite : public ConexaoLocalSuite {
protected:
    void SetUp() override
    {
        ConexaoLocalSuite::SetUp();
        // The server's clock read as the sender's sessions read it.
        SessaoNoFusoDaMaquina(Conn);
        ASSERT_TRUE(Pasta.isValid());
        plat::SetPastaPrograma(Pasta.path());
        Esvazia({"dashboard_movimento_item", "dashboard_movimento_pgto", "dashboard_movimento", "configuracao2"});
        Local(QStringLiteral("insert into configuracao2 (codconfiguracao, apikeydashboard) values (1, '  %1 ')")
                  .arg(ChaveApi));
        Servico = std::make_unique<tools::DashboardStandIn>();
        TDashboardSync::DefinirEndereco(Servico->BaseUrl());
        TDashboardSync::DefinirPrazos(15000, 30000);
        TDashboardSync::DefinirIntervalo(15000);
        TDashboardSync::Reabrir();
    }
    void TearDown() override
    {
        TDashboardSync::Finalizar();
        TDashboardSync::DefinirEndereco(QString());
        plat::SetClock({});
        Servico.reset();
        plat::SetPastaPrograma(QString());
        // The sender's statements a test ran on its own connection.
        vt::TvtPoolQuery::LimparConexao(&Conn);
        ConexaoLocalSuite::TearDown();
    }

    QString Log() const
    {
        QFile f(plat::ArquivoLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // A finished delivery of an issuer, as a builder hands it over.
    static std::unique_ptr<TDashboardMovimentoPayload> Movimento(const QString& chave, const QString& cnpj,
                                                                 const QString& observacoes = QString())
    {
        auto p = std::make_unique<TDashboardMovimentoPayload>();
        TDashboardMovimento& m = *p->Movimento();
        m.Chave_integracao = chave;
        m.Origem = QStringLiteral("DELIVERY");
        m.Operacao = QStringLiteral("FINALIZACAO");
        m.Cnpj_emitente = cnpj;
        m.Imei = QStringLiteral("IMEI-1");
        m.Observacoes = observacoes;
        m.Total_geral = 42.5;
        TDashboardMovimentoItem& i = p->Itens()->Add(std::make_unique<TDashboardMovimentoItem>());
        i.Descricao = QStringLiteral("Pizza");
        i.Quantidade = 1;
        p->Pagamentos()->Add(std::make_unique<TDashboardMovimentoPgto>()).Valor_pago = 42.5;
        return p;
    }

    // Stored as the enqueue worker stores it; its id.
    int Guardar(const QString& chave, const QString& cnpj = CnpjA, const QString& observacoes = QString())
    {
        auto p = Movimento(chave, cnpj, observacoes);
        TController_DashboardMovimento::Salvar(p.get(), 0);
        return p->Movimento()->Id;
    }

    QVariantMap Linha(int id)
    {
        plat::TDBQuery q(&Conn);
        q.SetSQL(QStringLiteral("select id, chave_integracao, status_fila, tentativas, ultimo_erro, payload_json, "
                                "ultima_tentativa_em, proxima_tentativa_em, enviado_em from dashboard_movimento "
                                "where id = %1")
                     .arg(id));
        q.Open();
        QVariantMap linha;
        if (!q.IsEmpty())
            for (const auto& f : q.Fields())
                linha.insert(f->FieldName(), f->IsNull() ? QVariant() : f->Value());
        return linha;
    }
    QString Status(int id) { return Linha(id)["status_fila"].toString(); }
    int Contar(const QString& filtro = QStringLiteral("true"))
    {
        return Valor(QStringLiteral("select count(*) from dashboard_movimento where ") + filtro).toInt();
    }

    // The sender's tests: a clock they move, from a fixed start, and the
    // connection settings captured as the engine captures them.
    void RelogioDoEnvio()
    {
        Agora = QDateTime(QDate(2024, 5, 17), QTime(10, 0, 0));
        Relogio();
        CapturarConfiguracaoConexao();
    }
    void Relogio()
    {
        const QDateTime agora = Agora;
        plat::SetClock([agora] { return agora; });
    }
    void Avancar(int segundos)
    {
        Agora = Agora.addSecs(segundos);
        Relogio();
    }
    // Rows stored one second apart, so they leave in this order.
    QList<int> GuardarVarios(const QStringList& chaves, const QString& cnpj = CnpjA)
    {
        QList<int> ids;
        for (const QString& chave : chaves) {
            ids << Guardar(chave, cnpj);
            Avancar(1);
        }
        return ids;
    }

    // Waits for a condition the workers bring about, up to `ms`.
    static bool Aguardar(const std::function<bool()>& condicao, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!condicao()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    QTemporaryDir Pasta;
    std::unique_ptr<tools::DashboardStandIn> Servico;
    QDateTime Agora;
};

}
