// An operator's action that fails reports to the application's handler from
// the action itself, and nothing escapes into the event delivery.
#include "Application.h"
#include "Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(Protegido, AFailureReachesTheHandlerAndGoesNoFurther)
{
    QStringList recebidas;
    plat::TApplication::SetExceptionHandler([&](const QString& m) { recebidas << m; });
    bool depois = false;
    const auto acao = plat::Protegido([] { throw plat::Exception(QStringLiteral("Conexão recusada")); });
    EXPECT_NO_THROW(acao());
    EXPECT_NO_THROW(plat::Protegido([] { throw 42; })());
    plat::Protegido([&] { depois = true; })();
    plat::TApplication::SetExceptionHandler(nullptr);
    EXPECT_EQ(recebidas, QStringList({QStringLiteral("Conexão recusada"), QStringLiteral("Erro desconhecido")}));
    EXPECT_TRUE(depois);
}

}
