#pragma once
// The device-test buttons of the settings form and what they show, placed in the form's own groups:
// "Testar Impressão" in each printer role's group (and its "Configurar" given the ESC/POS notice),
// "Testar Abertura" in the drawer's, "Testar Leitura de Peso" with the weight, the reply and the
// outcome in the scale's, "Testar identificador" with its result memo in the caller ID's. Each test
// reads the form's values at the click (TTelaDispositivos), never the stored ones.
#include "TestesDispositivos.h"

#include <QMap>
#include <QString>
#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TfrmConfiguracao;
class TfrmMenu;

// Where the buttons go and how the values on screen are read. A missing group leaves its test out.
struct TTelaDispositivos {
    QMap<QString, QGroupBox*> gruposImpressora;     // by role (BALCAO ... TERMICA)
    QMap<QString, QPushButton*> botoesConfigurar;   // by role: its ESC/POS set-up button
    std::function<QString(const QString& papel)> impressora;  // the printer chosen for the role
    std::function<int(const QString& papel)> modo;             // the role's mode choice (0, 1, 2)

    QGroupBox* grupoGaveta = nullptr;
    std::function<int()> modeloGaveta;       // index of the drawer's printer model
    std::function<QString()> portaGaveta;    // "Compartilhamento / Porta"

    QGroupBox* grupoBalanca = nullptr;
    std::function<TConfigBalanca()> balanca;
    std::function<QString()> timeoutBalanca;  // "TimeOut"

    QGroupBox* grupoIdentificador = nullptr;
    std::function<TTextosIdentificador()> identificador;
};

class TPainelTestesDispositivos : public QObject {
    Q_OBJECT
public:
    // The buttons are made in the groups of `tela`; the panel lives as long as `dono`.
    TPainelTestesDispositivos(TTelaDispositivos tela, TfrmMenu* menu, QWidget* dono);
    ~TPainelTestesDispositivos() override;

    TTestesDispositivos testes;

    QMap<QString, QPushButton*> btTestarImpressao;  // by role
    QPushButton* btTestarGaveta = nullptr;
    QPushButton* btTestarBalanca = nullptr;
    QLabel* sttPeso = nullptr;
    QLabel* sttResposta = nullptr;
    QPlainTextEdit* mmBalanca = nullptr;
    QPushButton* btTestarIdentificador = nullptr;
    QPlainTextEdit* mmIdentificador = nullptr;

    // The role's test page, on the printer and in the mode the form shows (a role the form does not
    // know takes the delivery mode). Print errors reach the caller.
    void TestarImpressao(const QString& papel);
    void ConfigurarImpressora(const QString& papel);
    void TestarGaveta();
    void TestarBalanca();
    void TestarIdentificador();

private:
    TTelaDispositivos m_tela;
    QWidget* m_dono;
};

// Builds the panel on the groups of `tela`; owned by `dono` (the form).
TPainelTestesDispositivos* LigarTestesDispositivos(TTelaDispositivos tela, TfrmMenu* menu, QWidget* dono);
// The same on the terminal settings form: the role groups of "Impressão" (their set-up buttons too),
// the drawer, scale and caller-ID groups, read through the form's controls by their keys.
TPainelTestesDispositivos* LigarTestesDispositivos(TfrmConfiguracao& form, TfrmMenu* menu);
