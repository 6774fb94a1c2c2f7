#pragma once
// One page of an incremental synchronisation: the request (rows changed after
// DataInicio, page Pagina from 1, company Empresa_id on MySQL) and the answer (Dados, at
// most 300 rows; on page 1 also QtdPagina, QtdRegistros and MaxDate, the newest change).
// It travels as JSON (members named as below), Base64-GZip text (ToGzip) or a JSON file
// (SaveToFile), as an entity does.

#include "RestParams.h"
#include "vtEntidade.h"
#include "vtJson.h"

#include <cstdint>
#include <memory>

namespace vt {

template <typename T>
class TAtualizacaoApp : public TvtEntidade {
    VT_ENTITY(TAtualizacaoApp)
public:
    TDateTime DataInicio; // 0: every row
    TDateTime MaxDate;
    int32_t Pagina = 0;
    int32_t Empresa_id = 0;
    int32_t QtdPagina = 0;
    int32_t QtdRegistros = 0;

    // The page's rows; null until a list is given.
    TObjectList<T>* Dados() const { return FDados; }
    // The page owns the list from now on; the former one is freed.
    void SetDados(std::unique_ptr<TObjectList<T>> Value)
    {
        FDonoDados = std::move(Value);
        FDados = FDonoDados.get();
    }

    // A new request read from the JSON text of the parameter "atualizacao"; the company
    // is always the one given, whatever the text says.
    static std::unique_ptr<TAtualizacaoApp> Parse(const plat::TRestParams& Params, int32_t Empresa_id)
    {
        auto att = std::make_unique<TAtualizacaoApp>();
        att->ParseJson(Params.AsString(QStringLiteral("atualizacao")));
        att->Empresa_id = Empresa_id;
        return att;
    }

    // Fills the members from a JSON object text; a value that cannot be stored raises.
    void ParseJson(const QString& Json) { TvtJson::JsonToObject(Json, *this); }

private:
    std::unique_ptr<TObjectList<T>> FDonoDados;
    TObjectList<T>* FDados = nullptr; // what the description reaches: FDonoDados's list
};

template <typename T>
const ClassInfo& TAtualizacaoApp<T>::StaticClassInfo()
{
    static const ClassInfo info =
        ClassBuilder<TAtualizacaoApp>(
            QStringLiteral("DTO.AtualizacaoApp.TAtualizacaoApp<%1>").arg(T::StaticClassInfo().name()))
            .prop("DataInicio", &TAtualizacaoApp::DataInicio, Campo("datainicio", "datainicio"))
            .prop("MaxDate", &TAtualizacaoApp::MaxDate, Campo("maxdate", "maxdate"))
            .prop("Pagina", &TAtualizacaoApp::Pagina, Campo("pagina", "pagina"))
            .prop("Empresa_id", &TAtualizacaoApp::Empresa_id, Campo("empresa_id", "empresa_id"))
            .prop("Dados", &TAtualizacaoApp::FDados, Campo("dados", "dados"))
            .prop("QtdPagina", &TAtualizacaoApp::QtdPagina, Campo("qtdpagina", "qtdpagina"))
            .prop("QtdRegistros", &TAtualizacaoApp::QtdRegistros, Campo("qtdregistros", "qtdregistros"))
            .build();
    return info;
}

} // namespace vt
