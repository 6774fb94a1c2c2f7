// The tax-reform rule cache: misses and hits counted over the three maps, keys
// compared exactly, copies in and out, the rates' key, and many threads
// reading and filling at once with the counters agreeing with the calls.
#include "MotorFiscal.Infra.RegrasRT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TRegraCST Cst(const QString& cst)
{
    TRegraCST r;
    r.Cst = cst;
    r.IndIBSCBS = true;
    r.IndDif = true;
    return r;
}

TRegraClassTrib ClassTrib(const QString& c)
{
    TRegraClassTrib r;
    r.CClassTrib = c;
    r.Cst = c.left(3);
    r.PRedIBS = vt::Currency::fromDouble(60);
    r.PRedCBS = vt::Currency::fromDouble(60.5);
    r.MonofasiaPadrao = true;
    r.TipoAliquota = "Padrão";
    r.Anexo = 7;
    return r;
}

TAliquotasRT Aliquotas(double cbs)
{
    TAliquotasRT a;
    a.PCBS = vt::Currency::fromDouble(cbs);
    a.PIBSUF = vt::Currency::fromDouble(0.1);
    a.PIBSMun = vt::Currency::fromDouble(0.05);
    a.PIS = vt::Currency::fromDouble(1.65);
    return a;
}

TEST(CacheRT, LookupsCountAndKeysAreExact)
{
    TCacheRT cache;
    TRegraCST cst = Cst("lixo");
    TRegraClassTrib ct = ClassTrib("lixo");
    TAliquotasRT al = Aliquotas(9);
    EXPECT_FALSE(cache.TentarCST("000", cst));
    EXPECT_FALSE(cache.TentarClassTrib("000001", ct));
    EXPECT_FALSE(cache.TentarAliquotas("20260115|SP|123", al));
    EXPECT_EQ(cst, TRegraCST{});  // a miss empties the record
    EXPECT_EQ(ct, TRegraClassTrib{});
    EXPECT_EQ(al, TAliquotasRT{});
    EXPECT_EQ(cache.Faltas(), 3);
    EXPECT_EQ(cache.Acertos(), 0);
    EXPECT_EQ(cache.TotalItens(), 0);

    TRegraCST guardado = Cst("000");
    cache.GuardarCST("000", guardado);
    cache.GuardarClassTrib("000", ClassTrib("000001"));  // the same key in another map
    cache.GuardarAliquotas("20260115|SP|123", Aliquotas(0.9));
    EXPECT_EQ(cache.TotalItens(), 3);
    guardado.IndRedBC = true;  // changing the caller's record after storing it

    EXPECT_TRUE(cache.TentarCST("000", cst));
    EXPECT_EQ(cst, Cst("000"));
    cst.IndAjusteCompet = true;  // nor does changing a record read
    TRegraCST denovo;
    EXPECT_TRUE(cache.TentarCST("000", denovo));
    EXPECT_EQ(denovo, Cst("000"));
    EXPECT_TRUE(cache.TentarClassTrib("000", ct));
    EXPECT_EQ(ct, ClassTrib("000001"));
    EXPECT_TRUE(cache.TentarAliquotas("20260115|SP|123", al));
    EXPECT_EQ(al, Aliquotas(0.9));

    // Case and blanks make other keys.
    for (const char* outra : {" 000", "000 ", "0000", ""})
        EXPECT_FALSE(cache.TentarCST(outra, cst)) << outra;
    EXPECT_FALSE(cache.TentarAliquotas("20260115|sp|123", al));
    cache.GuardarCST("abc", Cst("abc"));
    EXPECT_FALSE(cache.TentarCST("ABC", cst));

    // A second store replaces, counted once.
    cache.GuardarCST("000", Cst("novo"));
    EXPECT_TRUE(cache.TentarCST("000", cst));
    EXPECT_EQ(cst.Cst, "novo");
    EXPECT_EQ(cache.TotalItens(), 4);

    EXPECT_EQ(cache.Acertos(), 5);
    EXPECT_EQ(cache.Faltas(), 3 + 6);
}

TEST(CacheRT, TheRatesKeyIsTheDayStateAndMunicipality)
{
    const vt::TDateTime dia(vt::EncodeDateTime(2026, 1, 15, 14, 30, 0, 0));
    EXPECT_EQ(TCacheRT::ChaveAliquotas(dia, "SP", "123"), "20260115|SP|123");
    EXPECT_EQ(TCacheRT::ChaveAliquotas(vt::TDateTime(vt::EncodeDateTime(2026, 1, 15, 0, 0, 0, 0)), "SP", "123"),
              "20260115|SP|123");
    EXPECT_EQ(TCacheRT::ChaveAliquotas(vt::TDateTime(vt::EncodeDateTime(2026, 1, 15, 23, 59, 59, 999)), "SP", "123"),
              "20260115|SP|123");
    EXPECT_EQ(TCacheRT::ChaveAliquotas(dia, "", ""), "20260115||");
    EXPECT_EQ(TCacheRT::ChaveAliquotas(dia, " sp", "0 "), "20260115| sp|0 ");  // as given
    EXPECT_EQ(TCacheRT::ChaveAliquotas(vt::TDateTime(vt::EncodeDate(999, 3, 4)), "MG", "1"), "09990304|MG|1");
}

// Readers and writers of the three maps at once: every lookup is counted once,
// as a hit or a miss, a hit always finds the record stored under its key, and
// the maps end with every key written.
TEST(CacheRT, ManyThreadsReadAndFillAtOnce)
{
    TCacheRT cache;
    constexpr int kThreads = 8, kChaves = 200, kVoltas = 3;
    std::atomic<int64_t> tentativas{0}, acertos{0}, erradas{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int volta = 0; volta < kVoltas; ++volta)
                for (int i = 0; i < kChaves; ++i) {
                    const int k = (i * 7 + t * 13) % kChaves;
                    const QString chave = QString::number(k);
                    TRegraCST cst;
                    TRegraClassTrib ct;
                    TAliquotasRT al;
                    const bool a = cache.TentarCST(chave, cst);
                    const bool b = cache.TentarClassTrib(chave, ct);
                    const bool c = cache.TentarAliquotas(chave, al);
                    tentativas += 3;
                    acertos += int(a) + int(b) + int(c);
                    if ((a && cst != Cst(chave)) || (b && ct != ClassTrib(chave)) || (c && al != Aliquotas(k)))
                        ++erradas;
                    if (!a)
                        cache.GuardarCST(chave, Cst(chave));
                    if (!b)
                        cache.GuardarClassTrib(chave, ClassTrib(chave));
                    if (!c)
                        cache.GuardarAliquotas(chave, Aliquotas(k));
                    (void)cache.TotalItens();
                }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(erradas, 0);
    EXPECT_EQ(cache.Acertos() + cache.Faltas(), tentativas.load());
    EXPECT_EQ(cache.Acertos(), acertos.load());
    EXPECT_EQ(cache.TotalItens(), 3 * kChaves);
    EXPECT_GE(cache.Faltas(), 3 * kChaves);  // each key missed at least once before its first store
}

} // namespace
