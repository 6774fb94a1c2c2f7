// Writes and reads back 100,000 entities of 20 properties with the framework's JSON
// and, on the same data in the same run, with Qt's QJsonDocument (building the
// document and writing it; parsing it and filling the entities). Prints MB/s of JSON
// both ways and the ratio of the times (ours / Qt): at most 1.0 means ours is at least
// as fast. Both sides write UTF-8 bytes (ours's text encoded inside its time) and
// read the same bytes (ours's output, decoded inside ours's time), as the program
// needs bytes in the end; ours on a QString alone is printed beside, labelled.
// Usage: json_bench [entities] [runs], or json_bench --rapido (50 entities, one run)
#include "BenchOpcoes.h"
#include "vtJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace vt;

namespace {

// The entity both sides write and read. Its 20 members are spelt out again in StaticClassInfo,
// fill, qtWrite and qtRead, and the printed report says 20 as fixed text, so a member added here
// has to be added in all of those places. One that is registered but forgotten in qtRead comes
// back with its initial value, and the comparison at the end of main fails as soon as fill gives
// it another value.
class TBenchItem : public TvtEntidade {
    VT_ENTITY(TBenchItem)
public:
    int32_t Codigo = 0, Empresa_id = 0, Codcliente = 0, Codfuncionario = 0, Sequencia = 0, Status = 0;
    int64_t Documento = 0;
    double Valor = 0, Desconto = 0, Acrescimo = 0, Troco = 0;
    Currency Total;
    bool Cancelado = false, Entregue = false;
    QString Nome, Endereco, Bairro, Observacao;
    TDateTime Created_at, Updated_at;
};

// The description is a function-local static: built on the first call, then shared by reference.
// The first name given to each Campo is the key qtWrite and qtRead use, as in "codcliente" and not
// "cliente_id"; the Qt side must keep to these keys because qtRead also reads the text written
// from this description.
const ClassInfo& TBenchItem::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TBenchItem>("DTO.BenchItem.TBenchItem")
                                      .prop("Codigo", &TBenchItem::Codigo, Campo("codigo", "id"), PKPg)
                                      .prop("Empresa_id", &TBenchItem::Empresa_id, Campo("empresa_id", "empresa_id"))
                                      .prop("Codcliente", &TBenchItem::Codcliente, Campo("codcliente", "cliente_id"))
                                      .prop("Codfuncionario", &TBenchItem::Codfuncionario, Campo("codfuncionario", "f"))
                                      .prop("Sequencia", &TBenchItem::Sequencia, Campo("sequencia", "sequencia"))
                                      .prop("Status", &TBenchItem::Status, Campo("status", "status"))
                                      .prop("Documento", &TBenchItem::Documento, Campo("documento", "documento"))
                                      .prop("Valor", &TBenchItem::Valor, Campo("valor", "valor"))
                                      .prop("Desconto", &TBenchItem::Desconto, Campo("desconto", "desconto"))
                                      .prop("Acrescimo", &TBenchItem::Acrescimo, Campo("acrescimo", "acrescimo"))
                                      .prop("Troco", &TBenchItem::Troco, Campo("troco", "troco"))
                                      .prop("Total", &TBenchItem::Total, Campo("total", "total"))
                                      .prop("Cancelado", &TBenchItem::Cancelado, Campo("cancelado", "cancelado"))
                                      .prop("Entregue", &TBenchItem::Entregue, Campo("entregue", "entregue"))
                                      .prop("Nome", &TBenchItem::Nome, Campo("nome", "nome"))
                                      .prop("Endereco", &TBenchItem::Endereco, Campo("endereco", "endereco"))
                                      .prop("Bairro", &TBenchItem::Bairro, Campo("bairro", "bairro"))
                                      .prop("Observacao", &TBenchItem::Observacao, Campo("observacao", "observacao"))
                                      .prop("Created_at", &TBenchItem::Created_at, Campo("created_at", "created_at"))
                                      .prop("Updated_at", &TBenchItem::Updated_at, Campo("updated_at", "updated_at"))
                                      .build();
    return info;
}

// Each value depends only on the index, so two runs with the same count measure the same data. The
// remainders use different divisors to keep neighbouring entities from being alike: i = 10 gives
// Codigo 11, Codcliente 1010, Status 2, Valor 13.0, Cancelado false and Entregue true.
void fill(TObjectList<TBenchItem>& list, int n)
{
    for (int i = 0; i < n; ++i) {
        auto e = std::make_unique<TBenchItem>();
        e->Codigo = i + 1;
        e->Empresa_id = 3;
        e->Codcliente = 1000 + i % 977;
        e->Codfuncionario = i % 13;
        e->Sequencia = i % 500;
        e->Status = i % 4;
        // Above the 32-bit range on purpose of the type: the readers need a 64-bit path for this
        // one, while the other integers fit in an int.
        e->Documento = 12345678901LL + i;
        // The remainder is taken before the product, so the value runs from 10.5 to 260.25 in
        // steps of 0.25 and repeats after 1000 entities.
        e->Valor = 10.5 + i % 1000 * 0.25;
        // Multiples of 0.1 are not exact in binary: 3 * 0.1 is 0.30000000000000004, which makes
        // the writers produce long fractions as well as short ones.
        e->Desconto = (i % 7) * 0.1;
        e->Acrescimo = i % 3;
        e->Troco = 1.0 / (1 + i % 9);
        e->Total = Currency::fromRaw(1234500 + i);
        e->Cancelado = i % 11 == 0;
        e->Entregue = i % 2 == 0;
        // The accented letter takes two bytes in UTF-8, so the encoding and decoding steps have
        // more than plain ASCII to handle.
        e->Nome = QStringLiteral("Cliente número %1").arg(i);
        // The quotation marks have to be escaped in JSON, which keeps a writer from copying the
        // text straight through.
        e->Endereco = QStringLiteral("Rua das Acácias, %1 - apto \"B\"").arg(i % 300);
        e->Bairro = QStringLiteral("Centro");
        // Four entities in five have an empty note; the fifth has a tab, another character JSON
        // must escape.
        e->Observacao = i % 5 ? QString() : QStringLiteral("sem cebola\tretirar no balcão");
        // Days stop at 28 so that each month has them, and the milliseconds are 0 because the text
        // form ends at seconds. For i = 37 this is 2024-02-10 13:37:37; when i is a multiple of
        // 120 the time is midnight and qtDate writes the date alone.
        e->Created_at = TDateTime(EncodeDateTime(2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60, 0));
        e->Updated_at = TDateTime(EncodeDate(2024, 5, 17));
        list.Add(std::move(e));
    }
}

// ---- the baseline: the same members with Qt's JSON classes

// Dates as date and time of day alone: no time zone work on either side.
QJsonValue qtDate(TDateTime d)
{
    // A value of 0 stands for no date and becomes JSON null, which qtReadDate sees as an empty
    // string.
    if (d.value == 0)
        return QJsonValue();
    const QDate date = ToQDate(d.value);
    const QTime time = ToQTime(d.value);
    QString text = date.toString(Qt::ISODate);
    // Midnight is left out, so the text has 10 characters, as in "2024-05-17", or 19, as in
    // "2024-02-10 13:37:37". qtReadDate tells the two apart by length.
    if (time != QTime(0, 0))
        text += u' ' + time.toString(Qt::ISODate);
    return QJsonValue(text);
}

// The inverse of qtDate. A null or missing value is not a string, so toString gives an empty one
// and the result is a default TDateTime.
TDateTime qtReadDate(const QJsonValue& v)
{
    const QString s = v.toString();
    if (s.isEmpty())
        return TDateTime();
    const double date = FromQDate(QDate::fromString(s.left(10), Qt::ISODate));
    // The first 10 characters are the date; index 10 is the separator, skipped without looking at
    // it, and the time starts at index 11.
    return TDateTime(s.size() > 10 ? ComposeDateTime(date, FromQTime(QTime::fromString(s.mid(11), Qt::ISODate))) : date);
}

// Builds the whole document in memory and then writes it, so the time measured for Qt includes
// making the tree.
QByteArray qtWrite(const TObjectList<TBenchItem>& list)
{
    QJsonArray array;
    for (const TBenchItem& e : list) {
        QJsonObject o;
        o.insert(QLatin1String("codigo"), e.Codigo);
        o.insert(QLatin1String("empresa_id"), e.Empresa_id);
        o.insert(QLatin1String("codcliente"), e.Codcliente);
        o.insert(QLatin1String("codfuncionario"), e.Codfuncionario);
        o.insert(QLatin1String("sequencia"), e.Sequencia);
        o.insert(QLatin1String("status"), e.Status);
        // QJsonValue has constructors for int, qint64 and double; where int64_t is a long, the
        // call would be ambiguous without the cast.
        o.insert(QLatin1String("documento"), qint64(e.Documento));
        o.insert(QLatin1String("valor"), e.Valor);
        o.insert(QLatin1String("desconto"), e.Desconto);
        o.insert(QLatin1String("acrescimo"), e.Acrescimo);
        o.insert(QLatin1String("troco"), e.Troco);
        o.insert(QLatin1String("total"), e.Total.toDouble());
        o.insert(QLatin1String("cancelado"), e.Cancelado);
        o.insert(QLatin1String("entregue"), e.Entregue);
        o.insert(QLatin1String("nome"), e.Nome);
        o.insert(QLatin1String("endereco"), e.Endereco);
        o.insert(QLatin1String("bairro"), e.Bairro);
        o.insert(QLatin1String("observacao"), e.Observacao);
        o.insert(QLatin1String("created_at"), qtDate(e.Created_at));
        o.insert(QLatin1String("updated_at"), qtDate(e.Updated_at));
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Missing keys and values of another type quietly give defaults, and text that does not parse
// gives an empty list. No error is raised here: main finds such losses by writing the list again
// and comparing.
std::unique_ptr<TObjectList<TBenchItem>> qtRead(const QByteArray& json)
{
    auto list = std::make_unique<TObjectList<TBenchItem>>();
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    for (const QJsonValue& v : array) {
        const QJsonObject o = v.toObject();
        auto e = std::make_unique<TBenchItem>();
        e->Codigo = o.value(QLatin1String("codigo")).toInt();
        e->Empresa_id = o.value(QLatin1String("empresa_id")).toInt();
        e->Codcliente = o.value(QLatin1String("codcliente")).toInt();
        e->Codfuncionario = o.value(QLatin1String("codfuncionario")).toInt();
        e->Sequencia = o.value(QLatin1String("sequencia")).toInt();
        e->Status = o.value(QLatin1String("status")).toInt();
        // toInt would return 0 for a number outside the int range, such as 12345678901.
        e->Documento = o.value(QLatin1String("documento")).toInteger();
        e->Valor = o.value(QLatin1String("valor")).toDouble();
        e->Desconto = o.value(QLatin1String("desconto")).toDouble();
        e->Acrescimo = o.value(QLatin1String("acrescimo")).toDouble();
        e->Troco = o.value(QLatin1String("troco")).toDouble();
        e->Total = Currency::fromDouble(o.value(QLatin1String("total")).toDouble());
        e->Cancelado = o.value(QLatin1String("cancelado")).toBool();
        e->Entregue = o.value(QLatin1String("entregue")).toBool();
        e->Nome = o.value(QLatin1String("nome")).toString();
        e->Endereco = o.value(QLatin1String("endereco")).toString();
        e->Bairro = o.value(QLatin1String("bairro")).toString();
        e->Observacao = o.value(QLatin1String("observacao")).toString();
        e->Created_at = qtReadDate(o.value(QLatin1String("created_at")));
        e->Updated_at = qtReadDate(o.value(QLatin1String("updated_at")));
        list->Add(std::move(e));
    }
    return list;
}

// The best of `runs` timings, in seconds.
double best(int runs, const std::function<void()>& work)
{
    // Larger than a real run takes, so the first one replaces it. With runs below 1 the work is
    // not called at all, and main then stops at its check for a null readBack.
    double bestTime = 1e9;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // Other load on the machine only lengthens a run, so the smallest time is the nearest to
        // the cost of the work. From the second run on, that time also includes freeing the result
        // the lambda replaces.
        bestTime = std::min(bestTime, took.count());
    }
    return bestTime;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool rapido = bench::Rapido(argc, argv);
    // The quick mode is tested first because atoi turns "--rapido", like other text that is not a
    // number, into 0.
    const int n = rapido ? 50 : argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = rapido ? 1 : argc > 2 ? std::atoi(argv[2]) : 3;

    TObjectList<TBenchItem> items;
    fill(items, n);

    // Both sides to and from UTF-8 bytes, as the program needs them (a
    // request body is bytes): ours's encoding and decoding are in its times.
    QByteArray ours, theirs;
    // The bytes of the last run stay in ours, and the read timings below use them, so this has to
    // come before them.
    const double writeOurs = best(runs, [&] { ours = TvtJson::ObjectListToJsonString(items).toUtf8(); });
    const double writeQt = best(runs, [&] { theirs = qtWrite(items); });

    // Both read the same bytes: ours's text.
    std::unique_ptr<TObjectList<TBenchItem>> readBack, readBackQt;
    // Decoding is inside the lambda so that it is paid in each run, as encoding is when writing.
    const double readOurs =
        best(runs, [&] { readBack = TvtJson::JsonToObjectList<TBenchItem>(QString::fromUtf8(ours)); });
    const double readQt = best(runs, [&] { readBackQt = qtRead(ours); });
    // For reference: Qt's parse alone, without filling any entity.
    const double parseQt = best(runs, [&] { QJsonDocument::fromJson(ours); });
    // And ours on a QString, without the UTF-8 step.
    const QString oursText = QString::fromUtf8(ours);
    QString writtenText;
    const double writeOursText = best(runs, [&] { writtenText = TvtJson::ObjectListToJsonString(items); });
    const double readOursText = best(runs, [&] { TvtJson::JsonToObjectList<TBenchItem>(oursText); });

    // The lists are compared by writing them again with the framework, not by comparing bytes with
    // theirs: QJsonObject keeps its keys sorted, so Qt's text has another order. Null pointers are
    // tested before they are followed, and the whole check stays outside the timings. On failure
    // no figures are printed.
    if (!readBack || readBack->Count() != n || TvtJson::ObjectListToJsonString(*readBack) != oursText ||
        !readBackQt || TvtJson::ObjectListToJsonString(*readBackQt) != oursText || writtenText != oursText ||
        TvtJson::ObjectListToJsonString(*qtRead(theirs)) != oursText) {
        std::fprintf(stderr, "json_bench: the data did not come back whole\n");
        return 1;
    }
    // Both sides are rated by the size of ours, also where Qt writes its own text, so the MB/s
    // figures differ exactly as the times do. With 52,428,800 bytes this is 50.0, and 0.25 s
    // prints as 200 MB/s.
    const double mb = double(ours.size()) / (1024.0 * 1024.0);
    std::printf("json_bench: %d entities of 20 properties, %.1f MB of JSON (UTF-8), best of %d runs; both sides to "
                "and from UTF-8 bytes, both reading the same bytes; no alternation: each side's runs in a row, "
                "ours first\n",
                n, mb, runs);
    // Beside, labelled: ours on a QString, without the UTF-8 step.
    std::printf("%-6s %14s %14s %16s %20s\n", "", "ours", "Qt", "time ours/Qt", "ours on a QString");
    std::printf("%-6s %8.3f s %4.0f MB/s %6.3f s %4.0f MB/s %10.2f %16.3f s\n", "write", writeOurs, mb / writeOurs,
                writeQt, mb / writeQt, writeOurs / writeQt, writeOursText);
    std::printf("%-6s %8.3f s %4.0f MB/s %6.3f s %4.0f MB/s %10.2f %16.3f s\n", "read", readOurs, mb / readOurs, readQt,
                mb / readQt, readOurs / readQt, readOursText);
    // The Qt read time less this one is roughly what filling the entities costs, say 0.9 s - 0.6 s
    // = 0.3 s; only roughly, as each is the best of its own runs.
    std::printf("(Qt's parse alone, without filling the entities: %.3f s, %.0f MB/s)\n", parseQt, mb / parseQt);
    return 0;
}
