#include "FerramentasFiscaisConfiguracao.h"

#include "SATPrograma.h"

#include <VOZaNFe.h>
#include <VOZaSAT.h>
#include <frmConfiguracao.h>
#include <frmLogAparelho.h>
#include <frmNFeSelecionarCertificado.h>

#include <Abortar.h>
#include <Modal.h>

#include <QFormLayout>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace programa {

namespace {

QPushButton* NovoBotao(QGroupBox* grupo, const QString& texto, const QString& nome)
{
    auto* b = new QPushButton(texto, grupo);
    b->setObjectName(nome);
    if (auto* form = qobject_cast<QFormLayout*>(grupo->layout()))
        form->addRow(QString(), b);
    else if (grupo->layout())
        grupo->layout()->addWidget(b);
    return b;
}

}  // namespace

TFerramentasFiscais LigarFerramentasFiscais(TfrmConfiguracao& form)
{
    TFerramentasFiscais r;
    if (auto* cert = form.findChild<QGroupBox*>(QStringLiteral("gbCertificado"))) {
        r.btnSelecionarCertificado = NovoBotao(cert, QStringLiteral("Selecionar Certificado"), QStringLiteral("btnSelecionarCertificado"));
        QObject::connect(r.btnSelecionarCertificado, &QPushButton::clicked, &form,
                         [&form] { plat::ExecutarComando([&form] { SelecionarCertificadoConfiguracao(form); }); });
    }
    if (form.gbSAT) {
        r.btnExtrairLog = NovoBotao(form.gbSAT, QStringLiteral("Extrair Log"), QStringLiteral("btnExtrairLog"));
        QObject::connect(r.btnExtrairLog, &QPushButton::clicked, &form, [] { plat::ExecutarComando([] { ExtrairLogSAT(); }); });
    }
    return r;
}

void SelecionarCertificadoConfiguracao(TfrmConfiguracao& form)
{
    auto* serie = form.Controle<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO"));
    if (!serie)
        return;
    // The certificates of the store folder, opened with the password as typed on the form.
    TVOZaNFe nfe;
    nfe.Configuracoes().Geral().SetSSLCryptLib(cryWinCrypt);
    if (auto* senha = form.Controle<QLineEdit>(QStringLiteral("EDNFCESENHACERTIFICADO")))
        nfe.Configuracoes().Certificados().SetSenha(senha->text().toLocal8Bit());
    TfrmNFeSelecionarCertificado f(&form, nfe);
    if (plat::ExecModal(&f) == QDialog::Accepted) {
        const QString escolhido = f.NumeroSerie();
        if (!escolhido.isEmpty())
            serie->setText(escolhido);
    }
}

void ExtrairLogSAT()
{
    TVOZaSATPrograma sat;
    sat.Inicializar();
    sat.Componente().ExtrairLogs(TfrmLogAparelho::ArquivoLog());
    sat.DesInicializar();
    MostrarLogAparelho();
}

}  // namespace programa
