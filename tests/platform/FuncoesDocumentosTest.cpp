// A CPF or CNPJ cleaned for the fiscal services: ASCII letters and digits
// only, letters in capitals.
#include "uFuncoesDocumentos.h"

#include <gtest/gtest.h>

TEST(FuncoesDocumentos, LimparCnpjCPFKeepsAsciiLettersAndDigitsInCapitals)
{
    const struct {
        QString entrada, esperado;
    } casos[] = {
        {"1.2/3-4", "1234"},
        {"ab.c1-2", "ABC12"},
        {"12.ABC.345/01DE-35", "12ABC34501DE35"},  // an alphanumeric CNPJ
        {" 123 456 ", "123456"},
        {"çãé1ü2", "12"},                          // accented letters dropped
        {"São Paulo 1", "SOPAULO1"},
        {"１２", ""},                                // full-width digits are not ASCII
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TDocumento::LimparCnpjCPF(c.entrada), c.esperado) << c.entrada.toStdString();
}
