#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace vt {

// One statement as it went to the server: its text and its bound values in
// the order they were bound.
struct SqlTraceEntry {
    QString Sql;
    QList<QPair<QString, QVariant>> Params;
};

// Thread-local record of every statement the database layer runs. A test (or
// a benchmark) opens a Recorder; while it lives, each statement run on this
// thread is appended to it. Without a recorder nothing is kept.
// Thread rule: none to keep; each thread has its own recorders and sees only its own
// statements.
class SqlTrace {
public:
    class Recorder {
    public:
        // Without parameters, only the statement texts are kept (cheap enough
        // to leave on while timing).
        explicit Recorder(bool withParams = true);
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;

        const QList<SqlTraceEntry>& Entries() const { return FEntries; }
        QStringList Statements() const;
        void Clear() { FEntries.clear(); }

    private:
        friend class SqlTrace;
        QList<SqlTraceEntry> FEntries;
        Recorder* FPrevious = nullptr;
        bool FWithParams = true;
    };

    static bool Active();
    // Whether the active recorder wants the bound values.
    static bool WantsParams();
    static void Add(const QString& sql, const QList<QPair<QString, QVariant>>& params);
};

}
