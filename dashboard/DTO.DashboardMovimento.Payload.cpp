/*
 * Turns a movement payload into JSON and back, and owns the three objects it holds. Writing checks
 * the whole tree for numbers JSON cannot carry before the entity writer runs; the posted form is
 * that text read back as a tree and stripped of the outbox's own members. Reading rebuilds a flat
 * header into the nested shape, so the same entity reader fills the payload either way.
 */
#include "DTO.DashboardMovimento.h"

#include "vtJson.h"
#include "vtRTTIHelper.h"

#include <cmath>

using namespace vt;

namespace {

// These must match the names in TDashboardMovimentoPayload's description: otherwise ToEnvioJSON
// would find nothing to strip and Parse would take a nested document for a flat one.
const QString Chave_Movimento = QStringLiteral("movimento");
const QString Chave_Itens = QStringLiteral("itens");
const QString Chave_Pagamentos = QStringLiteral("pagamentos");

// The JSON writer would put null where a number is not finite, and the dashboard
// would take a missing value for a real one: such a payload is refused instead.
void VerificarNumerosFinitos(const TvtEntidade* entidade, const QString& caminho)
{
    if (!entidade)
        return;
    TvtEntidade& e = const_cast<TvtEntidade&>(*entidade); // reaching children changes nothing
    for (const PropInfo& p : e.classInfo().properties()) {
        // The root's path is empty, so names start without a dot; a bad number in the second item
        // is reported under "itens[1].".
        const QString membro = caminho.isEmpty() ? JsonName(p) : caminho + u'.' + JsonName(p);
        switch (p.kind()) {
        case ValueKind::Object: VerificarNumerosFinitos(p.object(e), membro); break;
        case ValueKind::ObjectList:
        case ValueKind::ObjectListRef:
            if (const TEntityList* lista = p.list(e))
                for (qsizetype i = 0; i < lista->size(); ++i)
                    VerificarNumerosFinitos(&lista->at(i), membro + u'[' + QString::number(i) + u']');
            break;
        case ValueKind::Double:
        case ValueKind::NullableDouble: {
            const Variant v = p.getValue(e);
            // A null is a legitimate absent value and passes; only NaN and the infinities are
            // refused.
            if (!v.isNull() && !std::isfinite(v.toDouble()))
                throw Exception(QStringLiteral("Valor numerico nao finito no payload do dashboard: ") + membro);
            break;
        }
        default: break;
        }
    }
}

// A payload document as a tree; one that is no JSON at all raises mensagemInvalido.
TJsonData LerDocumento(const QString& json, const QString& mensagemInvalido)
{
    std::optional<TJsonValue> lido = TJsonValue::FromJson(json);
    if (!lido)
        throw Exception(mensagemInvalido);
    TJsonData* d = lido->data();
    if (!d || d->VKind() != TJsonData::TKind::Object)
        throw Exception(QStringLiteral("Payload do dashboard deve ser um objeto JSON"));
    return std::move(*d);
}

// The object a member holds, or null when it holds anything else.
TJsonData* Objeto(TJsonValue* valor)
{
    TJsonData* d = valor ? valor->data() : nullptr;
    return d && d->VKind() == TJsonData::TKind::Object ? d : nullptr;
}

// A list that is missing or null is left as it is, and so is an element that is no object.
void LimparFilhos(TJsonData& documento, const QString& chave)
{
    TJsonValue* membro = documento.Find(chave);
    TJsonData* lista = membro ? membro->data() : nullptr;
    if (!lista || lista->VKind() != TJsonData::TKind::Array)
        return;
    for (size_t i = 0; i < size_t(lista->Count()); ++i)
        if (TJsonData* filho = Objeto(&lista->At(i)))
            LimparCamposInternosFilho(filho);
}

// Takes Value in place of what the payload owned; the same object stays as it is.
template <typename T>
void Assumir(std::unique_ptr<T>& dono, T*& visto, std::unique_ptr<T> Value)
{
    // Without this test the assignment below would delete the very object being handed in and
    // leave both pointers dangling.
    if (Value && Value.get() == dono.get()) {
        (void)Value.release(); // already ours: one owner only
        return;
    }
    // Cleared first, so the plain pointer does not refer to the old object while that one is
    // destroyed. A null Value leaves both pointers null.
    visto = nullptr;
    dono = std::move(Value);
    visto = dono.get();
}

} // namespace

TDashboardMovimentoPayload::TDashboardMovimentoPayload()
{
    CriarObjetos();
}

TDashboardMovimentoPayload::~TDashboardMovimentoPayload()
{
    SetPagamentos(nullptr);
    SetItens(nullptr);
    SetMovimento(nullptr);
}

void TDashboardMovimentoPayload::CriarObjetos()
{
    SetMovimento(std::make_unique<TDashboardMovimento>());
    SetItens(std::make_unique<TObjectList<TDashboardMovimentoItem>>());
    SetPagamentos(std::make_unique<TObjectList<TDashboardMovimentoPgto>>());
}

void TDashboardMovimentoPayload::SetMovimento(std::unique_ptr<TDashboardMovimento> Value)
{
    Assumir(FDonoMovimento, FMovimento, std::move(Value));
}

void TDashboardMovimentoPayload::SetItens(std::unique_ptr<TObjectList<TDashboardMovimentoItem>> Value)
{
    Assumir(FDonoItens, FItens, std::move(Value));
}

void TDashboardMovimentoPayload::SetPagamentos(std::unique_ptr<TObjectList<TDashboardMovimentoPgto>> Value)
{
    Assumir(FDonoPagamentos, FPagamentos, std::move(Value));
}

QString TDashboardMovimentoPayload::ToJSON() const
{
    // Must come before the base writer, which would put null for such a number.
    VerificarNumerosFinitos(this, QString());
    return TvtEntidade::ToJSON();
}

void TDashboardMovimentoPayload::Parse(const QString& psJSON)
{
    const TJsonData entrada = LerDocumento(psJSON, QStringLiteral("JSON do dashboard invalido"));
    // The name's presence alone decides: {"movimento":null} is read as nested.
    if (entrada.NameIndex(Chave_Movimento) >= 0) {
        entrada.ToObject(*this);
        return;
    }

    // A flat header: its children beside its columns move to their own members.
    TJsonData cabecalho = entrada;
    // Works on a copy, so entrada still holds the lists for filhos. The loop repeats because a
    // JSON text may give one name twice.
    while (cabecalho.RemoveName(Chave_Itens)) {
    }
    while (cabecalho.RemoveName(Chave_Pagamentos)) {
    }
    const auto filhos = [&](const QString& chave) {
        const int i = entrada.NameIndex(chave);
        if (i >= 0)
            return entrada.Values()[size_t(i)];
        TJsonData vazia;
        vazia.InitFrom({});
        return TJsonValue(std::move(vazia));
    };
    // For example {"origem":"X","itens":[...]} becomes
    // {"movimento":{"origem":"X"},"itens":[...],"pagamentos":...}, the absent list getting an
    // empty value.
    TJsonData documento;
    documento.AddNameValue(Chave_Movimento, TJsonValue(std::move(cabecalho)));
    documento.AddNameValue(Chave_Itens, filhos(Chave_Itens));
    documento.AddNameValue(Chave_Pagamentos, filhos(Chave_Pagamentos));
    // Read as the platform writer puts it, as a flat payload always was.
    TJsonData escrito;
    escrito.FromJson(documento.ToJsonAscii());
    escrito.ToObject(*this);
}

QString TDashboardMovimentoPayload::ToEnvioJSON() const
{
    TJsonData documento = LerDocumento(ToJSON(), QStringLiteral("Falha ao serializar payload do dashboard"));
    // A null header yields no object here and goes out as null.
    if (TJsonData* movimento = Objeto(documento.Find(Chave_Movimento)))
        LimparCamposInternosMovimento(movimento);
    LimparFilhos(documento, Chave_Itens);
    LimparFilhos(documento, Chave_Pagamentos);
    return documento.ToJsonAscii();
}

void RemoverPar(TJsonData* JsonObject, const QString& Nome)
{
    if (JsonObject)
        JsonObject->RemoveName(Nome);
}

void LimparCamposInternosMovimento(TJsonData* JsonObject)
{
    // A new local column must be added here or it will be posted. payload_json is listed so that
    // the stored text does not travel inside the document; chave_integracao and data_snapshot stay
    // in.
    for (const char* nome : {"id", "empresa_id", "status_fila", "tentativas", "ultima_tentativa_em",
                             "proxima_tentativa_em", "enviado_em", "ultimo_erro", "payload_json", "created_at",
                             "updated_at"})
        RemoverPar(JsonObject, QString::fromLatin1(nome));
}

void LimparCamposInternosFilho(TJsonData* JsonObject)
{
    // The parent id is a local row number; in the document, sharing one payload already ties
    // children to their header.
    for (const char* nome : {"id", "empresa_id", "dashboard_movimento_id", "created_at", "updated_at"})
        RemoverPar(JsonObject, QString::fromLatin1(nome));
}
