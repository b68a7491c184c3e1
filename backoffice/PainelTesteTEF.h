#pragma once
// The TEF test panel of the settings form: initialise the chosen payment manager, start its
// program, run its administrative function. The panel owns a card-payment component of its own with
// every manager's standard exchange files and programs, and answers its fiscal-printer events with a
// small simulated printer (free, sale, payment, report) whose steps are logged in the "Testes" memo.
#include <VOZaTEFDTipos.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TVOZaTEFD;
class TfrmConfiguracao;

class TPainelTesteTEF : public QObject {
    Q_OBJECT
public:
    // The simulated printer's states.
    enum Estado { EstadoLivre = 0, EstadoVenda = 1, EstadoPagamento = 4, EstadoRelatorio = 5 };

    // The panel's group goes into `grupo`'s page, after it; the manager list `gps` (item 0 "Todos",
    // then the managers) chooses the component's current manager.
    TPainelTesteTEF(QGroupBox* grupo, QComboBox* gps, QWidget* dono);
    ~TPainelTesteTEF() override;

    TVOZaTEFD* TEF() const { return m_tefd.get(); }
    int EstadoSimulado() const { return m_estado; }
    void SetEstadoSimulado(int v) { m_estado = v; }
    // "L", "V", "P", "R", or "O" for any other value.
    QString LetraEstado() const;
    // The chosen manager (gpNenhum for "Todos").
    TVOZaTEFDTipo GPEscolhido() const;

    // The button actions; errors reach the caller (the click shows them).
    void InicializarOuDesInicializar();
    void AtivarGP();
    // Raises "Estado do Simulador ECF deve ser Livre" unless the simulated printer is free.
    bool ADM();
    void AtualizarStatus();
    void Registrar(const QString& linha);

    QGroupBox* gbTestes = nullptr;
    QPushButton* btInicializar = nullptr;
    QPushButton* btAtivarGP = nullptr;
    QPushButton* btADM = nullptr;
    QCheckBox* ckStatus[6] = {};
    QLabel* lbStatus[6] = {};
    QWidget* pnMensagens = nullptr;
    QWidget* pnOperador = nullptr;
    QWidget* pnCliente = nullptr;
    QLabel* lbOperador = nullptr;
    QLabel* lbCliente = nullptr;
    QPlainTextEdit* mmTestes = nullptr;

private:
    void LigarEventos();
    void MostrarPaineis();
    int ExibirMensagem(TVOZaTEFDOperacaoMensagem op, const QString& texto);
    // The click's action, with its error shown.
    void Executar(const std::function<void(TPainelTesteTEF*)>& acao);

    std::unique_ptr<TVOZaTEFD> m_tefd;
    QComboBox* m_gps;
    int m_estado = EstadoLivre;
};

// Builds the panel on the form's "TEF" tab; owned by the form.
TPainelTesteTEF* LigarTesteTEF(TfrmConfiguracao& form);
