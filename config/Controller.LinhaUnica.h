#pragma once
// Reads and writes of a settings table kept as a single row: a read takes the first row
// the database returns (no order), a write changes every row.

#include "Controller.ConfiguracaoUnica.h"
#include "vtDAO.h"

#include <QString>

namespace linhaunica {

// The column of the first row; an empty table raises "Argument out of range".
template <typename T, typename V>
V PrimeiraLinha(vt::ivtDAO<T>& dao, const QString& coluna, V T::*campo)
{
    dao.Campos({coluna}).Find(1);
    return dao.Itens()[0].*campo;
}

// The same through a copy of the row, which holds initial values when there is none.
template <typename T, typename V>
V CopiaDaPrimeira(vt::ivtDAO<T>& dao, const QString& coluna, V T::*campo)
{
    dao.Campos({coluna}).Find(1);
    return dao.First().get()->*campo;
}

// One UPDATE of the assignments over every row: codconfiguracao >= 0 holds for all.
template <typename T>
void GravaEmTodas(vt::ivtDAO<T>& dao, vt::TCamposValor atribuicoes)
{
    configuracaounica::Esquecer();
    dao.Update(std::move(atribuicoes), vt::CamposValor(vt::CampoValor(QStringLiteral("codconfiguracao"), int32_t(0),
                                                                       vt::TCVWhere::twMaiorIgual)));
}

} // namespace linhaunica

// A settings controller's getter Nome() of one column of the first row, one
// line a getter, so a controller's columns read as the table they are. The
// .cpp that uses them names its controller and row class first:
//     using TControlador = TController_Configuracao;
//     using TLinha = TConfiguracao;
// EP_PRIMEIRA raises on an empty table (PrimeiraLinha); EP_COPIA gives the
// initial value (CopiaDaPrimeira).
#define EP_PRIMEIRA(Tipo, Nome, coluna, Campo)                                                               \
    Tipo TControlador::Nome()                                                                                \
    {                                                                                                        \
        return linhaunica::PrimeiraLinha(*TControlador::GetDao(), QStringLiteral(coluna), &TLinha::Campo);   \
    }
#define EP_COPIA(Tipo, Nome, coluna, Campo)                                                                  \
    Tipo TControlador::Nome()                                                                                \
    {                                                                                                        \
        return linhaunica::CopiaDaPrimeira(*TControlador::GetDao(), QStringLiteral(coluna), &TLinha::Campo); \
    }
