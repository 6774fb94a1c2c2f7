#pragma once
// Whether the local database is the unified one, where a company's records
// live beside other companies' and several local rules change (no final
// consumer, a default operation nature, no production printing, no stock
// return). The local database of this program never is: the switch exists so
// the unified road can be exercised. Records of every folder read it, from
// any thread.

namespace vt {

bool BancoUnificado();
void DefineBancoUnificado(bool Unificado);

} // namespace vt
