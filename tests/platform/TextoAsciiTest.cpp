// The ASCII-only case helpers used for column and parameter names: only A-Z
// change, so accented letters and other scripts keep their form.
#include "TextoAscii.h"

#include <gtest/gtest.h>

namespace {

TEST(TextoAscii, LowerAsciiChangesOnlyTheLettersAToZ)
{
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"", ""},
        {"codproduto", "codproduto"},
        {"CodProduto", "codproduto"},
        {"ID_WS_PEDIDOS", "id_ws_pedidos"},
        {"p_10", "p_10"},
        {"aÇÃO Z", "aÇÃo z"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::LowerAscii(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida)) << c.entrada;

    // A name already in lower case comes back without a copy of its own.
    const QString nome = QStringLiteral("sequenciadiariaentrega") + QString::number(1);
    EXPECT_EQ(plat::LowerAscii(nome).constData(), nome.constData());
    // One that changes leaves the original alone.
    const QString misto = QStringLiteral("Tipo") + QString::number(2);
    EXPECT_EQ(plat::LowerAscii(misto), "tipo2");
    EXPECT_EQ(misto, "Tipo2");
}

TEST(TextoAscii, AparaTakesBlanksAndControlCharactersOffBothEndsOnly)
{
    const struct {
        QString entrada;
        QString saida;
    } casos[] = {
        {"", ""},
        {" \t\r\n", ""},
        {QString(QChar(1)) + "a b" + QChar(0x1f) + ' ', "a b"},
        {"\ta\tb\t", "a\tb"},
        // Other spaces are characters of the text.
        {QString(QChar(0xa0)) + "x" + QChar(0x2003), QString(QChar(0xa0)) + "x" + QChar(0x2003)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(plat::Apara(c.entrada), c.saida) << c.entrada.toStdString();
}

}  // namespace
