#pragma once
// What the data-access object's tests share: the test tables on the case's server, a
// fresh object on the case's connection, and option rows to read and write.
#include "DTO.OpcoesItens.h"
#include "RTTIServers.h"
#include "SqlTrace.h"
#include "vtDAO.h"

#include <memory>

namespace daotest {

class DAONosDoisServidores : public rttitest::TabelasNosDoisServidores {
protected:
    void TearDown() override;

    template <typename T>
    std::shared_ptr<vt::ivtDAO<T>> Dao(bool CriaConMy = false)
    {
        return vt::TvtDAO<T>::New(&conn, CriaConMy);
    }
    // Options 1 to n of company 4 (see Opcao), written with their keys.
    void Semeia(int n);
    int64_t Linhas(const QString& tabela);
};

// Option `codigo`: group codigo % 3 + 1, position codigo, "Opção <codigo>", changed
// `codigo` minutes after 2024-03-01 09:00.
std::unique_ptr<TOpcoesItens> Opcao(int32_t codigo);
vt::TDateTime MinutoDeMarco(int minutos);

// The statements the recorder saw, joined by line breaks, for failure messages.
std::string Vistos(const vt::SqlTrace::Recorder& rec);

} // namespace daotest
