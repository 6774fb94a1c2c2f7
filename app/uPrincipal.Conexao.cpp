// Connections of the main window: local reconnection from "arquivo.ini", the
// platform connection, and the platform login.
#include "Clock.h"
#include "IniFile.h"
#include "Prompt.h"
#include "UDM1.h"
#include "dbDMConexao.h"
#include "uAmbientes.h"
#include "uAppPaths.h"
#include "uAvisosSeguranca.h"
#include "uFormatos.h"
#include "uPrincipal.h"
#include "uUteis.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>

namespace {

void DesconectarIgnorandoErros(plat::TDBConnection& c)
{
    try {
        c.Disconnect();
    } catch (...) {
    }
}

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

}  // namespace

bool TFPrincipal::ReconectarLocal()
{
    const QScopedValueRollback<bool> marca(FReconectando, true);
    FUltimoErroConexao.clear();
    try {
        const QString arquivo = ProgramFolder() + QStringLiteral("/arquivo.ini");
        if (QFileInfo::exists(arquivo)) {
            const plat::TIniFile ini(arquivo);
            DM1->ZConnection1.Server = ini.ReadString(QStringLiteral("bd"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
            DM1->ZConnection1.Database = ini.ReadString(QStringLiteral("bd"), QStringLiteral("nome"), QStringLiteral("orvalis"));
        }
        DesconectarIgnorandoErros(DM1->ZConnection1);
        DM1->ZConnection1.Connect();

        // The controllers' connection follows the window's server and
        // database; the rest of both is configured alike once.
        auto& pg = DMConexao->DBPostgres;
        DesconectarIgnorandoErros(pg);
        pg.Server = DM1->ZConnection1.Server;
        pg.Database = DM1->ZConnection1.Database;
        pg.Connect();

        AbrirOuAtualizar(DM1->QConfiguracao, true);
        AbrirOuAtualizar(DM1->QConfiguracao2, true);
        return DM1->ZConnection1.Connected() && DM1->QConfiguracao.Active() && DM1->QConfiguracao2.Active();
    } catch (const std::exception& e) {
        GuardarErroConexao(e);
        return false;
    }
}

bool TFPrincipal::ReconectarNuvemSeguro()
{
    const QScopedValueRollback<bool> marca(FReconectando, true);
    FUltimoErroConexao.clear();
    try {
        DesconectarIgnorandoErros(DM1->DMConexaoNuvem);
        DM1->DMConexaoNuvem.Connect();
        if (user_id < 1 && DM1->QConfiguracao.Active() &&
            !DM1->QConfiguracao.FieldByName(QStringLiteral("delivery_usuario")).AsString().isEmpty())
            Login(DM1->QConfiguracao.FieldByName(QStringLiteral("delivery_usuario")).AsString(),
                  DM1->QConfiguracao.FieldByName(QStringLiteral("delivery_senha")).AsString(), true);
        return DM1->DMConexaoNuvem.Connected();
    } catch (const std::exception& e) {
        GuardarErroConexao(e);
        return false;
    }
}

void TFPrincipal::GuardarErroConexao(const std::exception& e)
{
    // The network's failures mend themselves and read as "waiting for the
    // network"; a server that refused us is told in its own words.
    if (dynamic_cast<const plat::EConexaoPerdida*>(&e))
        FUltimoErroConexao.clear();
    else
        FUltimoErroConexao = plat::ErrorMessage(e);
}

bool TFPrincipal::ReconectarTudo()
{
    return ReconectarLocal() && ReconectarNuvemSeguro();
}

void TFPrincipal::reconectarnuvem()
{
    // Running work holds the connections as they are.
    if (EmTrabalho())
        return;
    if (!ReconectarTudo())
        TratarErroTimers(QStringLiteral("Reconectar"), QStringLiteral("Falha na conexão"));
}

void TFPrincipal::SetBaseURL()
{
    const QString nome = DM1->QConfiguracao.FieldByName(QStringLiteral("delivery_nomebanco")).AsString();
    for (const QString& preset : NomesAmbientes()) {
        if (nome != preset)
            continue;
        if (auto p = LerAmbiente(preset)) {
            DM1->RESTClient1.BaseURL = p->Url;
            DM1->DMConexaoNuvem.Server = p->Servidor;
            DM1->DMConexaoNuvem.Port = p->Porta;
            DM1->DMConexaoNuvem.Username = p->Usuario;
            DM1->DMConexaoNuvem.Password = p->Senha;
            AplicarTls(DM1->DMConexaoNuvem, p->Tls);
        }
        return;
    }
}

void TFPrincipal::AvisarSeguranca()
{
    QStringList avisos, novos;
    for (const QString& aviso : {AvisoPermissaoAmbientes(AmbientesIniPath()),
                                 AvisoTlsPlataforma(DM1->DMConexaoNuvem.Configuracao()),
                                 AvisoEnderecoLogin(DM1->RESTClient1.BaseURL)}) {
        if (aviso.isEmpty() || avisos.contains(aviso))
            continue;
        avisos << aviso;
        if (!FAvisados.contains(aviso))
            novos << aviso;
    }
    // Told once a run: the memo shows them all whenever one is new.
    if (novos.isEmpty())
        return;
    const QString carimbo = CarimboMemo(plat::Now()) + QStringLiteral(" [Segurança] ");
    Memo1->setPlainText(carimbo + avisos.join(u'\n' + carimbo));
    for (const QString& aviso : novos) {
        FAvisados.insert(aviso);
        // A log that cannot be written must not keep the program from starting.
        try {
            TUteis::GravarErro(QStringLiteral("Segurança"), aviso, false);
        } catch (const std::exception&) {
        }
    }
}

bool TFPrincipal::Resultado(const QString& JsonString)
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

TFPrincipal::TRespostaLogin TFPrincipal::PedirLogin(const QString& usuario, const QString& senha)
{
    TRespostaLogin r;
    DM1->RESTRequest1.Resource = QStringLiteral("autenticar.php");
    DM1->RESTRequest1.Method = "POST";
    DM1->RESTRequest1.Params.clear();
    DM1->RESTRequest1.Params.append({QStringLiteral("usuario"), usuario});
    DM1->RESTRequest1.Params.append({QStringLiteral("senha"), senha});
    const plat::THttpResponse resposta = DM1->RESTRequest1.Execute();
    if (!resposta.Delivered)
        return r;  // no network or no answer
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

void TFPrincipal::LoginRecusado(const QString& motivo)
{
    FLoginRecusado = motivo;
    Label1->setText(QStringLiteral("Login recusado pela plataforma: ") + motivo);
}

bool TFPrincipal::Login(const QString& usuario, const QString& senha, bool ASilent)
{
    auto informar = [ASilent](const QString& text) {
        if (!ASilent)
            plat::Prompt().ShowMessage(text);
    };
    // A message told here runs an event loop: ticks that fire meanwhile
    // find the login running and wait.
    const QScopedValueRollback<bool> marca(FReconectando, true);
    if (FMostrando)
        FLogouNaMostra = true;
    bool result = false;
    try {
        if (!DM1->ZConnection1.Connected() || !DM1->QConfiguracao.Active()) {
            user_id = 0;
            return false;
        }
        const QString banco = DM1->QConfiguracao.FieldByName(QStringLiteral("delivery_nomebanco")).AsString();
        if (banco.isEmpty()) {
            LoginRecusado(QStringLiteral("nome do banco não informado nas configurações"));
            informar(QStringLiteral("Informe o Nome do Banco nas Configurações!"));
            user_id = 0;
            return false;
        }
        SetBaseURL();
        if (usuario.isEmpty() || senha.isEmpty()) {
            LoginRecusado(QStringLiteral("usuário e/ou senha não informados nas configurações"));
            informar(QStringLiteral("Usuário e/ou Senha não Informados, Informe-os nas Configurações!"));
            user_id = 0;
            return false;
        }
        const TRespostaLogin resposta = PedirLogin(usuario, senha);
        if (!resposta.Entregue) {
            // No network or no answer: silent, never an error pause.
            user_id = 0;
            return false;
        }
        if (resposta.Aceito) {
            user_id = resposta.UserId;
            try {
                DM1->DMConexaoNuvem.Disconnect();
                DM1->DMConexaoNuvem.Database = banco;
                DM1->DMConexaoNuvem.Connect();
                FLoginRecusado.clear();
                result = true;
            } catch (...) {
                LoginRecusado(QStringLiteral("erro ao se conectar ao banco de dados da plataforma"));
                informar(QStringLiteral("Erro ao se Conectar ao Banco de Dados!"));
                user_id = 0;
            }
        } else {
            // Refused: the status line keeps saying so until a login holds.
            LoginRecusado(resposta.Erro.isEmpty() ? QStringLiteral("resposta sem usuário") : resposta.Erro);
            if (!ASilent && !resposta.Erro.isEmpty())
                plat::Prompt().ShowMessage(resposta.Erro);
            user_id = 0;
        }
    } catch (const std::exception& e) {
        user_id = 0;
        result = false;
        TratarErroTimers(QStringLiteral("Login"), plat::ErrorMessage(e));
    }
    return result;
}

void TFPrincipal::TestarLogin(const QString& usuario, const QString& senha, const QString& banco)
{
    // Asks the platform only: the program's account, its platform session
    // and their settings stay as they are. One box tells the outcome.
    const QScopedValueRollback<bool> marca(FReconectando, true);
    if (banco.isEmpty()) {
        plat::Prompt().ShowMessage(QStringLiteral("Informe o Nome do Banco nas Configurações!"));
        return;
    }
    if (usuario.isEmpty() || senha.isEmpty()) {
        plat::Prompt().ShowMessage(QStringLiteral("Usuário e/ou Senha não Informados, Informe-os nas Configurações!"));
        return;
    }
    const QString urlAntes = DM1->RESTClient1.BaseURL;
    for (const QString& preset : NomesAmbientes())
        if (preset == banco) {
            if (auto p = LerAmbiente(preset))
                DM1->RESTClient1.BaseURL = p->Url;
            break;
        }
    TRespostaLogin resposta;
    QString falha;
    try {
        resposta = PedirLogin(usuario, senha);
    } catch (const std::exception& e) {
        falha = plat::ErrorMessage(e);
    }
    DM1->RESTClient1.BaseURL = urlAntes;
    if (resposta.Aceito) {
        plat::Prompt().ShowMessage(QStringLiteral("Login efetuado com sucesso!"));
        return;
    }
    QString texto = QStringLiteral("Não foi possível realizar Login!");
    const QString motivo = !resposta.Erro.isEmpty() ? resposta.Erro : falha;
    if (!motivo.isEmpty())
        texto += QStringLiteral("\r\n") + motivo;
    plat::Prompt().ShowMessage(texto);
}
