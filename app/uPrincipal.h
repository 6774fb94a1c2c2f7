#pragma once
// The main window: the program's one window and its scheduler.
#include <QMainWindow>
#include <QString>
#include <cstdint>

class QLabel;
class QPlainTextEdit;

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // Platform account of the current login; 0 when not logged in.
    int32_t user_id = 0;

    // Connections and login.
    bool ReconectarLocal();
    bool ReconectarNuvemSeguro();
    bool ReconectarTudo();
    void reconectarnuvem();
    bool Login(const QString& usuario, const QString& senha, bool ASilent);
    void SetBaseURL();
    static bool Resultado(const QString& JsonString);

    // Error pause.
    void TratarErroTimers(const QString& AOrigem, const QString& AMsg);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

extern TFPrincipal* FPrincipal;
