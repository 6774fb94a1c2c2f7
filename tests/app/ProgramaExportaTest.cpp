// The built program itself: Qt's MySQL driver is a plugin and reaches the
// program's mysql_real_connect (TLS, the client library check) only when the
// program exports it. Without the export the driver goes straight to the
// client library and every platform connect is refused.
#include <QFile>
#include <QHash>
#include <elf.h>
#include <gtest/gtest.h>

namespace {

// The symbols the ELF file defines in its dynamic symbol table, each with
// whether it is a global function.
QHash<QByteArray, bool> SimbolosDinamicos(const QByteArray& elf)
{
    QHash<QByteArray, bool> simbolos;
    if (elf.size() < qsizetype(sizeof(Elf64_Ehdr)) || !elf.startsWith(ELFMAG) || elf[EI_CLASS] != ELFCLASS64)
        return simbolos;
    const char* base = elf.constData();
    const auto* cabecalho = reinterpret_cast<const Elf64_Ehdr*>(base);
    const auto* secoes = reinterpret_cast<const Elf64_Shdr*>(base + cabecalho->e_shoff);
    for (int i = 0; i < cabecalho->e_shnum; ++i) {
        if (secoes[i].sh_type != SHT_DYNSYM)
            continue;
        const char* nomes = base + secoes[secoes[i].sh_link].sh_offset;
        const auto* tabela = reinterpret_cast<const Elf64_Sym*>(base + secoes[i].sh_offset);
        for (size_t s = 0; s < secoes[i].sh_size / sizeof(Elf64_Sym); ++s)
            if (tabela[s].st_shndx != SHN_UNDEF)
                simbolos.insert(QByteArray(nomes + tabela[s].st_name),
                                ELF64_ST_BIND(tabela[s].st_info) == STB_GLOBAL &&
                                    ELF64_ST_TYPE(tabela[s].st_info) == STT_FUNC);
    }
    return simbolos;
}

TEST(ProgramaConstruido, ExportsItsMySqlConnectForTheDriver)
{
    QFile programa(QStringLiteral(EP_PROGRAM));
    ASSERT_TRUE(programa.open(QIODevice::ReadOnly)) << EP_PROGRAM;
    const QHash<QByteArray, bool> simbolos = SimbolosDinamicos(programa.readAll());
    ASSERT_FALSE(simbolos.isEmpty()) << "no dynamic symbol table in " << EP_PROGRAM;
    ASSERT_TRUE(simbolos.contains("mysql_real_connect")) << "not defined in the program's dynamic symbols";
    EXPECT_TRUE(simbolos.value("mysql_real_connect")) << "defined, but not as a global function";
}

}
