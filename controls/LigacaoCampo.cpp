/*
 * Carries one field's value both ways between a control and a query. Ligar keeps the control's
 * display function and listens to the query; a change then runs Mostrar, which passes on Valor.
 * Writing goes through Gravar, with GravarTexto in front of it for typed text, and FGravando holds
 * the listener back meanwhile.
 */
#include "LigacaoCampo.h"

#include "DBComponents.h"
#include "DataSource.h"

TLigacaoCampo::~TLigacaoCampo()
{
    Desligar();
}

void TLigacaoCampo::Desligar()
{
    // The listener captures this, so it has to go before the link is destroyed or made anew. The
    // query must still exist at that point.
    if (FQuery && FListener)
        FQuery->RemoveListener(FListener);
    FQuery = nullptr;
    FListener = 0;
}

void TLigacaoCampo::Ligar(plat::TDataSource* source, const QString& campo,
                          std::function<void(const QVariant&)> mostrar)
{
    Desligar();
    FSource = source;
    FCampo = campo;
    FMostrar = std::move(mostrar);
    FQuery = source ? source->DataSet() : nullptr;
    if (FQuery)
        FListener = FQuery->AddListener([this](plat::TDBQuery::TChange) {
            // Typing "1,50" puts 1.5 into the field; showing that at once would replace the text
            // under the operator's cursor.
            if (!FGravando)
                Mostrar();
        });
    // Shows the present value at once instead of waiting for the query's next change.
    Mostrar();
}

plat::TDBQuery* TLigacaoCampo::Query() const
{
    if (!FQuery || !FQuery->Active() || FQuery->IsEmpty() || FCampo.isEmpty())
        return nullptr;
    return FQuery;
}

QVariant TLigacaoCampo::Valor() const
{
    plat::TDBQuery* q = Query();
    plat::TDBField* f = q ? q->FindField(FCampo) : nullptr;
    return f ? f->Value() : QVariant();
}

void TLigacaoCampo::Gravar(const QVariant& valor)
{
    plat::TDBQuery* q = Query();
    plat::TDBField* f = q ? q->FindField(FCampo) : nullptr;
    if (!f)
        return;
    FGravando = true;
    try {
        q->Edit();
        f->SetValue(valor);
    } catch (...) {
        // Left set after a failed write, the flag would stop the control from following the query.
        FGravando = false;
        throw;
    }
    FGravando = false;
}

void TLigacaoCampo::Mostrar()
{
    if (FMostrar)
        FMostrar(Valor());
}

void TLigacaoCampo::GravarTexto(const QString& texto)
{
    plat::TDBQuery* q = Query();
    plat::TDBField* f = q ? q->FindField(FCampo) : nullptr;
    if (!f)
        return;
    switch (f->DataType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const QString t = texto.trimmed();
        if (t.isEmpty()) {
            Gravar(QVariant());
            return;
        }
        bool ok = false;
        // "12,5" becomes 12.5. "1.234,5" turns into "1.234.5", which is no number, and goes on as
        // text.
        const double d = QString(t).replace(u',', u'.').toDouble(&ok);
        // Not a number: the text as typed, which the server then refuses by name.
        Gravar(ok ? QVariant(d) : QVariant(texto));
        return;
    }
    default:
        Gravar(texto);
    }
}

QString TLigacaoCampo::Texto(const QVariant& valor)
{
    return valor.isValid() && !valor.isNull() ? valor.toString() : QString();
}
