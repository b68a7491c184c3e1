#pragma once
// The ECF test panel of the settings form: activate the fiscal printer with the values on screen,
// read and issue the daily reduction ("Redução Z"), and the PAF-ECF fiscal-menu readings and the four
// reports the component composes ("Menu Fiscal"; the reports' buttons only while the printer is
// active). Every command and answer goes into the log memo, made readable.
#include "VOZaECFServicos.h"

#include <QObject>
#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QTabWidget;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TfrmConfiguracao;

class TPainelTesteECF : public QObject {
    Q_OBJECT
public:
    // The panel goes into `grupo`'s page, after it; `tela` reads the values on screen at the click.
    TPainelTesteECF(std::unique_ptr<IVOZaECFServicos> ecf, std::function<TVOZaECFConfiguracao()> tela,
                    QGroupBox* grupo, QWidget* dono);
    ~TPainelTesteECF() override;

    IVOZaECFServicos* ECF() const { return m_ecf.get(); }
    // "Não Inicializada" … "Nao Fiscal".
    static QString NomeEstado(TEstadoServicosECF e);
    // Every character below 32 or from 128 up as "#" and its code.
    static QString Legivel(const QString& s);
    // The memo text of a reduction's data.
    static QStringList ListagemReducaoZ(const TVOZaECFDadosReducaoZ& d);

    // The button actions. The model the component ended an activation with is shown through
    // `modeloEscolhido`; nothing is shown when nothing was activated.
    void AtivarOuDesativar();
    void LerDadosRZ(bool AUltima);
    void EfetuarReducaoZ();
    void LX();
    void LMFC();
    void LMFS();
    void ArqMF();
    // The reports with the settings form's own arguments: an empty DAV list for "REFERENCIA:
    // 00/00/0000 A 00/00/0000", an empty payment list for "PERIODO DE 01/01/2000 A 31/12/2000", the
    // demonstration identification, all on index 0; the configuration of profile "X" on index 1.
    void DAVEmitidos();
    void MeiosPagamento();
    void IdentificacaoPAF();
    void ConfiguracoesPAF();
    void AtualizarLog();
    // The "Redução Z" and "Menu Fiscal" pages go to the form's sub-tabs of those names (their own
    // tabs in the panel taken away); the panel keeps the answer's log.
    void MoverPaginas(QWidget* reducaoZ, QWidget* menuFiscal);

    std::function<void(int modelo)> modeloEscolhido;
    std::function<void(bool habilitado)> habilitarForm;

    QGroupBox* gbTeste = nullptr;
    QPushButton* btAtivar = nullptr;
    QLabel* lbStatus = nullptr;
    QLabel* lbUltimoComando = nullptr;
    QPlainTextEdit* mmResposta = nullptr;
    QPlainTextEdit* mmReducaoZ = nullptr;
    QPushButton* btLerRZ = nullptr;
    QPushButton* btLerUltimaRZ = nullptr;
    QPushButton* btReducaoZ = nullptr;
    QPushButton* btLX = nullptr;
    QPushButton* btLMFC = nullptr;
    QPushButton* btLMFS = nullptr;
    QPushButton* btArqMF = nullptr;
    QPushButton* btDAVEmitidos = nullptr;
    QPushButton* btMeiosPagto = nullptr;
    QPushButton* btIdentificacaoPAF = nullptr;
    QPushButton* btConfiguracoesPAF = nullptr;
    QCheckBox* ckGerarArquivo = nullptr;
    QCheckBox* ckCotepe = nullptr;
    QDateEdit* edInicio = nullptr;
    QDateEdit* edFim = nullptr;
    QTabWidget* abas = nullptr;
    QWidget* pgReducaoZ = nullptr;
    QWidget* pgMenuFiscal = nullptr;

private:
    // Nothing is done, and "ECF não está ativo!" shown, unless the component is active.
    bool VerificarAtivo();
    // A reduction or fiscal-menu step: its error shown and logged, then the log updated.
    void Procedimento(const std::function<void()>& passo);
    // The reports' buttons follow the component: enabled only while it is active.
    void HabilitarRelatoriosPAF();

    std::unique_ptr<IVOZaECFServicos> m_ecf;
    std::function<TVOZaECFConfiguracao()> m_tela;
};

// A stand-in without a fiscal printer: every operation says "Módulo ainda não disponível nesta
// versão.".
std::unique_ptr<IVOZaECFServicos> NovoECFIndisponivel();

// Builds the panel on the form's "ECF" tab with the given component; owned by the form.
TPainelTesteECF* LigarTesteECF(TfrmConfiguracao& form, std::unique_ptr<IVOZaECFServicos> ecf);
