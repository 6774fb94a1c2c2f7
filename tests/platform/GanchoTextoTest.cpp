// A process-wide text hook: set, cleared and called from any thread; a call
// keeps the hook it started with, even when the hook replaces itself.
#include "GanchoTexto.h"

#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using plat::TGanchoTexto;

TEST(GanchoTexto, AHookThatClearsItselfFinishesItsCallWithWhatItHolds)
{
    TGanchoTexto gancho;
    EXPECT_FALSE(gancho);
    EXPECT_FALSE(gancho("antes"));

    QStringList ouvidos;
    auto estado = std::make_shared<QString>("vivo");
    gancho = [&gancho, &ouvidos, estado](const QString& texto) {
        // Dropping the hook here must neither wait for this call nor free what
        // it still reads.
        gancho = nullptr;
        ouvidos << texto + ' ' + *estado;
    };
    estado.reset();  // the hook holds the only reference now
    EXPECT_TRUE(gancho);
    EXPECT_TRUE(gancho("a"));
    EXPECT_FALSE(gancho);
    EXPECT_FALSE(gancho("b"));
    EXPECT_EQ(ouvidos, QStringList{"a vivo"});
}

TEST(GanchoTexto, ThreadsCallWhileAnotherSetsAndClearsIt)
{
    TGanchoTexto gancho;
    std::atomic<int> ouvidas{0}, semGancho{0};
    std::atomic<bool> fim{false};
    constexpr int kThreads = 4;
    constexpr int kChamadas = 3000;

    std::vector<std::thread> chamadoras;
    for (int t = 0; t < kThreads; ++t)
        chamadoras.emplace_back([&] {
            for (int i = 0; i < kChamadas; ++i)
                if (!gancho(QStringLiteral("linha %1").arg(i)))
                    ++semGancho;
        });
    std::thread trocadora([&] {
        for (int i = 0; !fim; ++i) {
            if (i % 3 == 2)
                gancho = nullptr;
            else
                gancho = [&ouvidas, marca = std::make_shared<int>(i)](const QString& texto) {
                    if (!texto.isEmpty() && *marca >= 0)
                        ++ouvidas;
                };
        }
    });
    for (auto& t : chamadoras)
        t.join();
    fim = true;
    trocadora.join();
    // Every call either ran a whole hook or found none.
    EXPECT_EQ(ouvidas + semGancho, kThreads * kChamadas);
}

} // namespace
