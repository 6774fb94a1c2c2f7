// The program body registers the item kinds' stock adapters at start; a test
// program that moves an item's stock does the same before its first test.
// Compiled into each such program (not a library, whose unreferenced objects
// the linker would drop).
#include "RegistroEstoqueItens.h"

#include <gtest/gtest.h>

namespace {

class TRegistroAdaptadores : public ::testing::Environment {
public:
    void SetUp() override { RegistrarAdaptadoresEstoque(); }
};

[[maybe_unused]] const auto* const kRegistro = ::testing::AddGlobalTestEnvironment(new TRegistroAdaptadores);

} // namespace
