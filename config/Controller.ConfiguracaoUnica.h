#pragma once
// While a TConfiguracaoUnica lives on the calling thread, the settings that the
// writing of one order asks for again and again (TValoresConfiguracao) are read
// once, in one statement, the first time one of them is wanted; their
// controllers' getters answer from that read. Nested scopes share the outer
// one's values. A failed read keeps nothing, nor does one that a getter answers
// with a raise (its table has no row); a setting written through its controller
// makes the next ask read again.

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace plat {
class TDBQuery;
}

class TConfiguracaoUnica {
public:
    TConfiguracaoUnica();
    ~TConfiguracaoUnica();
    TConfiguracaoUnica(const TConfiguracaoUnica&) = delete;
    TConfiguracaoUnica& operator=(const TConfiguracaoUnica&) = delete;
};

struct TValoresConfiguracao {
    bool TemConfiguracao = false;   // configuracao has a row
    bool TemConfiguracao2 = false;  // configuracao2 has a row
    // configuracao
    bool SequenciaUnificada = false;
    bool ZerarSequenciaDiaria = false;
    bool BaixaEstoqueRestaurante = false;  // utilizarbaixaestoquerestaurante
    bool BaixaComposicao = false;          // utilizabaixaautomaticacomposicao
    // configuracao2
    QString IdentificacaoAcrescimo;
    bool Rest_QuebrarLinhaObsItens = false;
};

namespace configuracaounica {

// The open scope's values, read now if they were not; nullptr without a scope.
const TValoresConfiguracao* Valores();
// The same for a getter of one table: when that table has no row (`temLinha`
// false) raises "Argument out of range", as the getters do without a scope,
// and keeps nothing, as for a failed read.
const TValoresConfiguracao* Valores(bool TValoresConfiguracao::*temLinha);
// The values read are stale: the next ask reads again.
void Esquecer();

// What a caller reads with the settings, in their one statement: `Colunas`,
// more of the select list; `Juncoes`, joins after the settings' own (each
// row source one row at most: the answer is one row); `Parametros` binds
// their parameters and `Ler` takes their values off the row.
struct TLeituraExtra {
    QString Colunas, Juncoes;
    std::function<void(plat::TDBQuery&)> Parametros, Ler;
};
// Reads the settings now, whatever was read before, in one statement that
// also reads the caller's, and keeps them for the open scope as a first ask
// would. For a caller that must read both at one moment, under a lock.
// Raises as the getters do when `configuracao` has no row, keeping nothing.
TValoresConfiguracao LerCom(const TLeituraExtra& extra);

// While one lives on the calling thread, the stock's switches (delivery
// stock lowered, a recipe's lines lowered) answer as the open scope's values
// held when it was made, whatever is read after it: the balances a unit
// locked are chosen from one read, and its lowering must follow that read,
// not a later one made under another lock. Made inside a scope, after its
// read.
class TBaixaFixada {
public:
    TBaixaFixada();
    ~TBaixaFixada();
    TBaixaFixada(const TBaixaFixada&) = delete;
    TBaixaFixada& operator=(const TBaixaFixada&) = delete;

private:
    std::optional<std::pair<bool, bool>> FAnterior;
};

} // namespace configuracaounica
