#include "uSessaoPlataforma.h"

#include "uNomeBanco.h"
#include "vtConexaoLocal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The text of a member as the login reads it: strings as they are, null as
// nothing, other values in their JSON form.
QString TextoDoMembro(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isNull() || v.isUndefined())
        return QString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    const QJsonDocument doc = v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

int32_t LerUserId(const QJsonObject& o)
{
    const QJsonValue v = o.value(QStringLiteral("user_id"));
    if (v.isDouble()) {
        const double d = v.toDouble();
        return (d >= INT32_MIN && d <= INT32_MAX && d == static_cast<int32_t>(d)) ? static_cast<int32_t>(d) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const int32_t n = v.toString().trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// The platform database answers with these settings: the outcome says so,
// and the window's session is made with them. Raises when it does not.
void VerificarNuvem(const plat::TConfiguracaoConexao& nuvem, TResultadoSessao& r)
{
    r.NuvemRefeita = true;
    r.NuvemOk = false;
    plat::TDBConnection conexao;
    conexao.AplicarConfiguracao(nuvem);
    conexao.Connect();
    r.NuvemOk = true;
    r.NuvemVerificada = nuvem;
}

// A platform session that failed because its server lacks the database
// named: `r` says which, for the line that tells what cures it.
void NotarBancoInexistente(const std::exception& e, const plat::TConfiguracaoConexao& nuvem, TResultadoSessao& r)
{
    const auto* banco = dynamic_cast<const plat::EDatabaseError*>(&e);
    r.BancoInexistente = banco && banco->SqlState() == QLatin1String("3D000") ? nuvem.Database : QString();
}

// The settings a login reads.
struct TDadosLogin {
    bool ConfiguracaoAberta = false;
    QString NomeBanco, Usuario, Senha;
};

// The platform database stored, with its preset's server, is the one every
// reconnection connects to: never one an earlier login left, so a name
// corrected elsewhere is connected to at the next reconnection. Nothing
// stored keeps the connection as designed. The server reaches the database
// by the name without the blanks typed around it.
void NaContaArmazenada(const TDadosLogin& d, const QList<TAmbientePreset>& ambientes, plat::TConfiguracaoConexao& nuvem,
                       plat::TRESTClient& rest, TResultadoSessao& r)
{
    if (!d.ConfiguracaoAberta || nomebanco::Nome(d.NomeBanco).isEmpty())
        return;
    if (auto a = AmbienteDe(ambientes, d.NomeBanco)) {
        r.Ambiente = a;
        AplicarAmbiente(*a, nuvem, rest);
    }
    nuvem.Database = nomebanco::Nome(d.NomeBanco);
}

// The platform login, on the calling thread. Every outcome goes into `r`:
// the account, the preset put in place, why it was refused and what is told.
void Logar(const TDadosLogin& d, const QString& usuario, const QString& senha, bool silencioso,
           const QList<TAmbientePreset>& ambientes, plat::TConfiguracaoConexao& nuvem, plat::TRESTClient& rest,
           TResultadoSessao& r)
{
    r.LoginTentado = true;
    r.LoginOk = false;
    r.UserId = 0;
    auto informar = [&](const QString& texto) {
        if (!silencioso)
            r.Avisos << texto;
    };
    try {
        if (!d.ConfiguracaoAberta)
            return;
        if (nomebanco::Nome(d.NomeBanco).isEmpty()) {
            r.Recusa = QStringLiteral("nome do banco não informado nas configurações");
            informar(QStringLiteral("Informe o Nome do Banco nas Configurações!"));
            return;
        }
        if (auto a = AmbienteDe(ambientes, d.NomeBanco)) {
            r.Ambiente = a;
            AplicarAmbiente(*a, nuvem, rest);
        }
        if (usuario.isEmpty() || senha.isEmpty()) {
            r.Recusa = QStringLiteral("usuário e/ou senha não informados nas configurações");
            informar(QStringLiteral("Usuário e/ou Senha não Informados, Informe-os nas Configurações!"));
            return;
        }
        r.LoginPedido = true;
        r.Pedidas = TCredenciaisLogin{d.NomeBanco, usuario, senha};
        const TRespostaLogin resposta = SessaoPlataforma::PedirLogin(rest, usuario, senha);
        if (!resposta.Entregue)
            return;  // no network or no answer: silent, never an error pause
        if (!resposta.Aceito) {
            // Refused: the status line keeps saying so until a login holds.
            r.Recusa = resposta.Erro.isEmpty() ? QStringLiteral("resposta sem usuário") : resposta.Erro;
            // The platform said why: these are refused. An answer with no
            // account and no reason (a server's error page) is no verdict on
            // them and is asked again as before.
            if (!resposta.Erro.isEmpty()) {
                r.RecusadasPelaPlataforma = TCredenciaisLogin{d.NomeBanco, usuario, senha};
                informar(resposta.Erro);
            }
            return;
        }
        r.UserId = resposta.UserId;
        r.Conta = TContaPlataforma{d.NomeBanco, usuario};
        r.BancoNuvem = nuvem.Database = nomebanco::Nome(d.NomeBanco);
        try {
            VerificarNuvem(nuvem, r);
            r.LoginOk = true;
            r.Recusa.reset();
        } catch (const std::exception& e) {
            // The login service took the user: what failed is the platform's
            // database (a name its server lacks, the network), told in its
            // own words, never as a refused login.
            r.ErroConexao = SessaoPlataforma::TextoErroConexao(e);
            r.BancoSemConexao = nuvem.Rotulo;
            NotarBancoInexistente(e, nuvem, r);
            informar(r.ErroConexao.isEmpty()
                         ? QStringLiteral("Erro ao se Conectar ao Banco de Dados!")
                         : QStringLiteral("Erro ao se Conectar ao Banco de Dados!\r\n") + r.ErroConexao);
            r.UserId = 0;
        }
    } catch (const std::exception& e) {
        r.UserId = 0;
        r.LoginOk = false;
        r.ErroLogin = plat::ErrorMessage(e);
    }
}

}  // namespace

namespace SessaoPlataforma {

bool Resultado(const QString& JsonString)
{
    const QString text = JsonString.trimmed();
    if (text.isEmpty())
        return false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (!o.contains(QStringLiteral("erro")))
        return true;
    return TextoDoMembro(o.value(QStringLiteral("erro"))).trimmed().isEmpty();
}

TRespostaLogin PedirLogin(const plat::TRESTClient& cliente, const QString& usuario, const QString& senha)
{
    TRespostaLogin r;
    plat::TRESTRequest pedido;
    pedido.Client = const_cast<plat::TRESTClient*>(&cliente);
    pedido.Resource = QStringLiteral("autenticar.php");
    pedido.Method = "POST";
    pedido.Params.append({QStringLiteral("usuario"), usuario});
    pedido.Params.append({QStringLiteral("senha"), senha});
    const plat::THttpResponse resposta = pedido.Execute();
    if (!resposta.Delivered)
        return r;
    r.Entregue = true;
    const QString corpo = QString::fromUtf8(resposta.Body);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo.trimmed().toUtf8(), &err);
    const bool temJson = err.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray());
    if (temJson && Resultado(corpo)) {
        r.UserId = LerUserId(doc.object());
        r.Aceito = r.UserId > 0;
    } else if (temJson && doc.isObject()) {
        r.Erro = TextoDoMembro(doc.object().value(QStringLiteral("erro")));
    }
    return r;
}

QString TextoErroConexao(const std::exception& e)
{
    if (dynamic_cast<const plat::EConexaoPerdida*>(&e))
        return QString();
    return plat::ErrorMessage(e);
}

TResultadoSessao Executar(const TPedidoSessao& p, const std::function<bool()>& parar)
{
    const auto parado = [&parar] { return parar && parar(); };
    TResultadoSessao r;
    plat::TConfiguracaoConexao nuvem = p.ConexaoNuvem;
    plat::TRESTClient rest = p.Rest;
    TDadosLogin dados{p.ConfiguracaoAberta, p.NomeBanco, p.UsuarioConfigurado, p.SenhaConfigurada};
    try {
        if (p.Local || p.LerConfiguracoes) {
            try {
                // The settings through their controllers, on a records'
                // session of this thread's own: it answering is what the
                // local reconnection asks of the server.
                vt::TConexaoLocal::TCopiaDaThread controladores(p.ConexaoControladores);
                r.Configuracoes = TConfiguracoesDelivery::Ler();
                r.LocalOk = true;
            } catch (const std::exception& e) {
                // Held by another program, not away: the read is refused
                // and the rest waits for the settings it goes by.
                if (plat::RegistroEmUso(e)) {
                    r.LocalOk = true;
                    r.ConfiguracoesEmUso = r.ErroConexao = plat::ErrorMessage(e);
                    r.DetalheEmUso = plat::DetalheDoServidor(e);
                    r.Configuracoes = {};
                    return r;
                }
                r.ErroConexao = TextoErroConexao(e);
                r.BancoSemConexao = p.ConexaoControladores.Rotulo;
                r.Configuracoes = {};
                return r;
            }
            // The login reads the settings just read; without their row
            // there is nothing stored to log in with.
            dados = {};
            if (r.Configuracoes.Configuracao) {
                const TConfiguracao& c1 = *r.Configuracoes.Configuracao;
                dados.ConfiguracaoAberta = true;
                dados.NomeBanco = c1.Delivery_NomeBanco;
                dados.Usuario = c1.Delivery_Usuario;
                dados.Senha = c1.Delivery_Senha;
            }
        }
        // What the platform refused is not asked again by the logins that
        // come on their own; the stored user or password must change first.
        const bool recusadas =
            p.Recusadas && *p.Recusadas == TCredenciaisLogin{dados.NomeBanco, dados.Usuario, dados.Senha};
        if (parado())
            return r;
        bool logou = false;
        if (p.Nuvem) {
            NaContaArmazenada(dados, p.Ambientes, nuvem, rest, r);
            try {
                VerificarNuvem(nuvem, r);
            } catch (const std::exception& e) {
                r.ErroConexao = TextoErroConexao(e);
                r.BancoSemConexao = nuvem.Rotulo;
                NotarBancoInexistente(e, nuvem, r);
                return r;
            }
            if (parado())
                return r;
            // A login for another account than the one just read is none:
            // the reconnection logs in with the one stored.
            const bool deslogado = !p.LoginAtual.DaConta(TContaPlataforma{dados.NomeBanco, dados.Usuario});
            if ((p.Login == TLoginSessao::SeDeslogado || p.Login == TLoginSessao::NaMostra) && deslogado &&
                dados.ConfiguracaoAberta && !dados.Usuario.isEmpty()) {
                if (!recusadas)
                    Logar(dados, dados.Usuario, dados.Senha, true, p.Ambientes, nuvem, rest, r);
                logou = true;
            }
        }
        if (parado())
            return r;
        // One login a show: when the reconnection did not log in, the show does.
        if (p.Login == TLoginSessao::NaMostra && !logou && dados.ConfiguracaoAberta &&
            !nomebanco::Nome(dados.NomeBanco).isEmpty() &&
            !recusadas)
            Logar(dados, dados.Usuario, dados.Senha, true, p.Ambientes, nuvem, rest, r);
        if (p.Login == TLoginSessao::Sempre)
            Logar(dados, p.Usuario, p.Senha, p.Silencioso, p.Ambientes, nuvem, rest, r);
    } catch (const std::exception& e) {
        r.ErroLogin = plat::ErrorMessage(e);
    } catch (...) {
        r.ErroLogin = QStringLiteral("Falha desconhecida");
    }
    return r;
}

}
