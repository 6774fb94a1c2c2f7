/*
 * Holds an ordered list of SQL scripts, copies it script by script and fills it from text files in
 * the program's resources. Loading builds a complete list aside and assigns it at the end, so a
 * script that cannot be read leaves the previous list in place.
 */
#include "uSQLBanco.h"

#include "Exception.h"

#include <QFile>

TSqlS::TSqlS(const TSqlS& outra) : FOwner(nullptr)
{
    *this = outra;
}

TSqlS& TSqlS::operator=(const TSqlS& outra)
{
    if (this == &outra)
        return *this;
    // The owner stays: a component's list is always its own.
    std::vector<std::unique_ptr<TSql>> itens;
    itens.reserve(outra.FItens.size());
    // The copies are built aside and moved in last, so an exception while copying leaves the
    // current scripts as they were.
    for (const auto& item : outra.FItens)
        itens.push_back(std::make_unique<TSql>(*item));
    FItens = std::move(itens);
    return *this;
}

TSql& TSqlS::Add()
{
    FItens.push_back(std::make_unique<TSql>());
    return *FItens.back();
}

TSql& TSqlS::SQLBanco(int Index)
{
    return const_cast<TSql&>(std::as_const(*this).SQLBanco(Index));
}

const TSql& TSqlS::SQLBanco(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw plat::Exception(QStringLiteral("Índice de script fora da lista: %1 (%2 scripts)").arg(Index).arg(Count()));
    return *FItens[size_t(Index)];
}

TAtualizacaoBanco::TAtualizacaoBanco() = default;

void TAtualizacaoBanco::SetListaAtualizacoes(const TSqlS& Lista)
{
    FLista = Lista;
}

std::unique_ptr<QStringList> TAtualizacaoBanco::TotasAtualizacoes() const
{
    auto textos = std::make_unique<QStringList>();
    for (int i = 0; i < FLista.Count(); ++i) {
        QString texto;
        for (const QString& linha : FLista.SQLBanco(i).SQL)
            texto += linha + QStringLiteral("\r\n");
        textos->append(texto);
    }
    return textos;
}

void TAtualizacaoBanco::CarregarListaGuardada()
{
    TSqlS lista(this);
    for (int i = 0; i < kScriptsGuardados; ++i) {
        // The script is added before its file is looked for, so position 7 stays the one of
        // 0007.sql even when earlier positions have no text.
        TSql& script = lista.Add();
        // Only the positions whose text this program carries have a file.
        QFile f(QStringLiteral(":/atualizacaobanco/%1.sql").arg(i, 4, 10, QLatin1Char('0')));
        if (!f.exists())
            continue;
        if (!f.open(QIODevice::ReadOnly))
            throw plat::Exception(QStringLiteral("Script de atualização %1 ilegível").arg(i));
        QString texto = QString::fromUtf8(f.readAll());
        // One final newline is dropped so that split does not add an empty last line: "a\nb\n"
        // gives two lines, not three.
        if (texto.endsWith(u'\n'))
            texto.chop(1);
        script.SQL = texto.split(u'\n');
    }
    FLista = lista;
}
