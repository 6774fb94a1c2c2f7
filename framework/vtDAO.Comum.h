#pragma once
// What the two halves of the data-access object share (vtDAO.cpp, vtDAO.Escrita.cpp);
// not for use elsewhere.

#include "DTO.CampoValor.h"

#include <QString>
#include <memory>
#include <utility>

namespace vt {

// Statements with more parameters than this do not take a place in the query pool.
inline constexpr int kMaxParamsNoPool = 200;
// From this many values on, a batch insert writes them as literals: no statement may
// carry that many bound parameters.
inline constexpr int64_t kValoresLiterais = 60000;

// Runs its step when the scope ends, however it ends.
template <typename F>
struct Finalmente {
    F passo;
    ~Finalmente() { passo(); }
};
template <typename F>
Finalmente(F) -> Finalmente<F>;

// The mapper's rendering of criteria of which none applied.
inline bool CondicaoVazia(const QString& condicao)
{
    const QString t = condicao.trimmed();
    return t.isEmpty() || t == QStringLiteral("()");
}

} // namespace vt
