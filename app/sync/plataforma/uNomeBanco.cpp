#include "uNomeBanco.h"

#include "DBComponents.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <atomic>
#include <unordered_map>
#include <utility>

namespace nomebanco {

namespace {

// The blanks dropped around a name, the same in both forms.
bool Branco(QChar c)
{
    return c == u' ' || (c.unicode() >= 9 && c.unicode() <= 13);
}

// Every letter whose lowercase is another, by that lowercase: what SQL must
// fold to compare with a lowered name. Built once, from the same Unicode
// tables the C++ form lowers by.
const QHash<char32_t, QList<char32_t>>& Maiusculas()
{
    static const QHash<char32_t, QList<char32_t>> tabela = [] {
        QHash<char32_t, QList<char32_t>> t;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            if (const char32_t m = QChar::toLower(c); m != c)
                t[m] << c;
        }
        return t;
    }();
    return tabela;
}

// Each code point lowered by itself (never into several, as a whole
// string's lowering may do), so SQL's translate() can do the same.
QString Minusculas(const QString& nome)
{
    QList<uint> pontos = nome.toUcs4();
    for (uint& p : pontos)
        p = QChar::toLower(char32_t(p));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), pontos.size());
}

// "{304,8490}".
QString Vetor(const QList<char32_t>& pontos)
{
    QStringList l;
    for (char32_t p : pontos)
        l << QString::number(uint(p));
    return u'{' + l.join(u',') + u'}';
}

// -1: each server asked; else the TCaixa every server answers (tests).
std::atomic<int> gCaixaFixada{-1};

}  // namespace

QString Nome(const QString& nome)
{
    qsizetype inicio = 0, fim = nome.size();
    while (inicio < fim && Branco(nome[inicio]))
        ++inicio;
    while (fim > inicio && Branco(nome[fim - 1]))
        --fim;
    return nome.mid(inicio, fim - inicio);
}

QString Comparavel(const QString& nome, TCaixa caixa)
{
    return caixa == TCaixa::Ignorada ? Minusculas(Nome(nome)) : Nome(nome);
}

bool Mesmo(const QString& a, const QString& b, TCaixa caixa)
{
    return Comparavel(a, caixa) == Comparavel(b, caixa);
}

TCaixa CaixaDoServidor(plat::TDBConnection& nuvem)
{
    if (const int fixada = gCaixaFixada.load(); fixada >= 0)
        return static_cast<TCaixa>(fixada);
    if (!nuvem.Connected())
        return TCaixa::Mantida;
    // A session is used on its own thread alone; its answer holds until it is
    // opened again (another server, perhaps).
    thread_local std::unordered_map<uint64_t, std::pair<uint64_t, TCaixa>> respostas;
    if (const auto it = respostas.find(nuvem.Id()); it != respostas.end() && it->second.first == nuvem.Generation())
        return it->second.second;
    TCaixa caixa = TCaixa::Mantida;
    try {
        plat::TDBQuery q(&nuvem);
        q.SetSQL(QStringLiteral("select @@lower_case_table_names as caixa"));
        q.Open();
        caixa = q.FieldByName(QStringLiteral("caixa")).AsInteger() == 0 ? TCaixa::Mantida : TCaixa::Ignorada;
    } catch (const plat::EConexaoPerdida&) {
        throw;
    } catch (const plat::EDatabaseError&) {
        // A server that does not say how it compares (not MariaDB nor MySQL)
        // keeps case: two names are never taken for one on a guess.
        caixa = TCaixa::Mantida;
    }
    respostas[nuvem.Id()] = {nuvem.Generation(), caixa};
    return caixa;
}

TBanco DoServidor(plat::TDBConnection& nuvem, const QString& nome)
{
    return {nome, CaixaDoServidor(nuvem)};
}

QString SqlMesmo(const QString& expressao)
{
    // The letters to fold come bound, as code points, with the lowercase of
    // each: only those that lower to a letter of the name, so the statement
    // stays short. A code point the shop database's encoding cannot hold
    // cannot be in its text either, and is left out (chr() would refuse it).
    static const QString dobra = QStringLiteral(
        "coalesce((select string_agg(chr(d.%1), '' order by d.n) from unnest(cast(:banco_de as integer[]), "
        "cast(:banco_para as integer[])) with ordinality as d(de, para, n) where getdatabaseencoding() = 'UTF8' or "
        "greatest(d.de, d.para) < case when getdatabaseencoding() in ('LATIN1', 'WIN1252') then 256 else 128 end), "
        "'')");
    return QStringLiteral("coalesce(translate(btrim(%1, ' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13)), "
                          "%2, %3), cast(:banco_comparavel as text)) = cast(:banco_comparavel as text)")
        .arg(expressao, dobra.arg(QStringLiteral("de")), dobra.arg(QStringLiteral("para")));
}

void Vincular(plat::TDBQuery& q, const TBanco& banco)
{
    const QString comparavel = Comparavel(banco.Nome, banco.Caixa);
    QList<char32_t> de, para;
    if (banco.Caixa == TCaixa::Ignorada) {
        const QList<uint> letras = comparavel.toUcs4();
        for (uint letra : letras) {
            if (para.contains(char32_t(letra)))
                continue;
            for (char32_t m : Maiusculas().value(char32_t(letra))) {
                de << m;
                para << char32_t(letra);
            }
        }
    }
    q.ParamByName(QStringLiteral("banco_comparavel")) = comparavel;
    q.ParamByName(QStringLiteral("banco_de")) = Vetor(de);
    q.ParamByName(QStringLiteral("banco_para")) = Vetor(para);
}

void FixarCaixaDosServidores(std::optional<TCaixa> caixa)
{
    gCaixaFixada.store(caixa ? static_cast<int>(*caixa) : -1);
}

}  // namespace nomebanco
