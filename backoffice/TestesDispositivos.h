#pragma once
// The settings form's device tests, run on the values shown on the form before they are saved: the
// test page of a printer role (graphic on its queue, or ESC/POS on the role's printer file), the
// ESC/POS set-up of a role, the cash drawer, one scale reading and listening to the caller-ID line.
// None of them writes a settings key. The drawer and ESC/POS tests borrow the main window's POS
// printer; the scale and the caller-ID line are the tests' own.
#include "ConfigBalanca.h"
#include "Delivery.h"
#include "RegrasConfiguracao.h"

#include <Decimal.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class QWidget;
class TfrmMenu;
class TVOZaBAL;

namespace delivery {
class IPortaChamada;
}

namespace plat {
class TRelatorio;
}

// The caller-ID line as the form shows it (the CB...IDCHAMADA texts) and its DDD switch.
struct TTextosIdentificador {
    QString porta;
    QString baud;
    QString bits;
    QString stop;
    QString paridade;
    QString fluxo;
    bool ignora_ddd = false;
};

// What one scale reading showed; `lido` false when the reading failed (its error was shown).
struct TLeituraBalanca {
    bool lido = false;
    QString peso;      // "##0.000", decimal comma; empty for a status code
    QString resposta;  // the raw reply made readable
    QString mensagem;  // the outcome's text
};

class TTestesDispositivos : public QObject {
    Q_OBJECT
public:
    // `menu` lends its POS printer to the drawer and ESC/POS tests.
    explicit TTestesDispositivos(TfrmMenu* menu, QObject* parent = nullptr);
    ~TTestesDispositivos() override;

    // ---- Printers ----
    // The printer modes of a role: 0 "Modo gráfico", 1 "ESC/POS (Serial)", 2 "Monitor de Produção".
    static constexpr int ModoEscPos = configuracao::ModoEscPos;
    // The role whose mode choice the test and the set-up read: the role itself (upper case) when it
    // is one of the settings form's eight, otherwise "DELIVERY".
    static QString PapelDoModo(const QString& papel);
    // The ESC/POS test text, in the tag markup.
    static QString TextoTesteEscPos(const QString& impressora, const QString& papel);
    // The graphic test page, with the variables sImpressora and sImpressoraLocal set.
    static plat::TRelatorio RelatorioTeste(const QString& impressora, const QString& papel);
    // "Testar Impressão": in mode 1 the role's printer file is loaded on the main window's printer and
    // the ESC/POS text printed (nothing when the file does not load: the main window said why);
    // otherwise the graphic page on the queue `impressora`, with no dialog. Print errors reach the
    // caller.
    void TestarImpressao(const QString& papel, const QString& impressora, int modo);
    // "Configurar": outside mode 1 a notice that the set-up only matters in ESC/POS; then the role's
    // POS-printer set-up, modally.
    void ConfigurarImpressora(QWidget* sender, const QString& papel, int modo);

    // ---- Drawer ("Testar Abertura") ----
    // Drawer 1 on the main window's printer with this model and "Compartilhamento / Porta"; errors
    // reach the caller.
    void TestarGaveta(int modelo, const QString& porta);

    // ---- Scale ("Testar Leitura de Peso") ----
    // The reading's wait: the "TimeOut" text as milliseconds, 2000 when it is no number.
    static int TempoLeituraBalanca(const QString& timeout);
    // One reading with the scale set up from `config` and the day's log. `botao` (may be null) is
    // disabled while it runs and enabled again in every case; an error is shown with its details and
    // the test can be run again.
    TLeituraBalanca TestarBalanca(const TConfigBalanca& config, const QString& timeout, QWidget* botao = nullptr);
    TVOZaBAL* Balanca() const { return m_balanca.get(); }

    // ---- Caller ID ("Testar identificador") ----
    // Closes the line when open and opens it with the texts; returns the result memo's text,
    // "Configuração OK!\r\nAguardando chamada" or, after the error's message, "Erro de configuração".
    QString TestarIdentificador(const TTextosIdentificador& textos);
    // The memo's text of a call: "Chamada identificada\r\n" and the number, or "NÚMERO PRIVADO".
    static QString TextoChamada(const QString& coletado, bool ignora_ddd);
    void FecharIdentificador();
    // Each call's memo text as it arrives.
    std::function<void(const QString& texto)> aoIdentificar;

private:
    void receberChamada(const QByteArray& bytes);
    void identificar(const QString& coletado);

    TfrmMenu* m_menu;
    std::unique_ptr<TVOZaBAL> m_balanca;
    std::unique_ptr<delivery::IPortaChamada> m_porta;
    delivery::TColetorChamada m_coletor;
    QTimer* m_silencio;
    bool m_ignoraDDD = false;
};
