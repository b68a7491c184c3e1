/*
 * Adds certificate buttons to the settings form and carries out their clicks.
 * LigarFerramentasFiscais creates the buttons and connects each to a function that reads the
 * form's fields at the moment of the click, sets up a short-lived TVOZaNFe from them and asks its
 * SSL object for data or a hash. The picker closes the loop: the serial it writes into the field
 * is what the other functions read next. The SAT tools are created here too, but work through
 * their own object.
 */
#include "FerramentasFiscaisConfiguracao.h"

#include "FerramentasSATConfiguracao.h"

#include <VOZaNFe.h>
#include <VOZaSAT.h>
#include <VOZaSATStatus.h>
#include <frmConfiguracao.h>
#include <frmNFeSelecionarCertificado.h>

#include <Abortar.h>
#include <Modal.h>

#include <Mensagens.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace programa {

namespace {

// The group becomes the button's parent and so owns it. In a form layout the button gets a row
// with an empty label; another layout just appends it, and a group without a layout still owns it
// but does not position it.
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

// The form's NF-e component for its certificate functions: the store back-end, the password as typed.
void ConfigurarCertificado(TfrmConfiguracao& form, TVOZaNFe& nfe, bool comSerie)
{
    nfe.Configuracoes().Geral().SetSSLCryptLib(cryWinCrypt);
    if (auto* senha = form.Controle<QLineEdit>(QStringLiteral("EDNFCESENHACERTIFICADO")))
        nfe.Configuracoes().Certificados().SetSenha(senha->text().toLocal8Bit());
    if (comSerie)
        if (auto* serie = form.Controle<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO")))
            nfe.Configuracoes().Certificados().SetNumeroSerie(serie->text().trimmed());
}

}  // namespace

QString InformacaoCertificado(TfrmConfiguracao& form, const QString& botao)
{
    // A new component for each click means nothing is cached: an edited serial or password counts
    // from the next click, without saving the form.
    TVOZaNFe nfe;
    ConfigurarCertificado(form, nfe, true);
    TDFeSSL& ssl = nfe.SSL();
    if (botao == QLatin1String("Data de Validade"))
        return ssl.CertDataVenc().toString(QStringLiteral("dd/MM/yyyy"));
    // Compared as UTF-16 because of the accented letter; QLatin1String would read its UTF-8 bytes
    // as two characters and never match.
    if (botao == QStringLiteral("Num.Série"))
        return ssl.CertNumeroSerie();
    if (botao == QLatin1String("Subject Name"))
        return ssl.CertSubjectName() + QStringLiteral("\r\n\r\nRazão Social: ") + ssl.CertRazaoSocial();
    // Any text not matched above ends here, so a new button needs its own test before this line.
    return ssl.CertCNPJ();
}

QString SHA256Configuracao(TfrmConfiguracao& form)
{
    TVOZaNFe nfe;
    ConfigurarCertificado(form, nfe, true);
    auto* texto = form.Controle<QLineEdit>(QStringLiteral("EDNFCESHA256"));
    auto* assinar = form.Controle<QCheckBox>(QStringLiteral("CKNFCEASSINAR"));
    // A missing text field hashes empty input, and a missing check box means no signature; neither
    // stops the command.
    const QByteArray dados = texto ? texto->text().toUtf8() : QByteArray();
    return QString::fromLatin1(nfe.SSL().CalcHash(dados, dgstSHA256, outBase64, assinar && assinar->isChecked()));
}

QString TextoStatusSAT(const TVOZaSATStatus& s)
{
    const auto dataHora = [](const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString(); };
    const auto data = [](const QDateTime& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    // The order here is the order of the lines shown. Invalid dates give an empty value, but their
    // line stays.
    const QList<QPair<const char*, QString>> campos = {
        {"NSERIE", s.NSERIE},
        {"LAN_MAC", s.LAN_MAC},
        {"STATUS_LAN", StatusLanToStr(s.STATUS_LAN)},
        {"NIVEL_BATERIA", NivelBateriaToStr(s.NIVEL_BATERIA)},
        {"MT_TOTAL", s.MT_TOTAL},
        {"MT_USADA", s.MT_USADA},
        {"DH_ATUAL", dataHora(s.DH_ATUAL)},
        {"VER_SB", s.VER_SB},
        {"VER_LAYOUT", s.VER_LAYOUT},
        {"ULTIMO_CFe", s.ULTIMO_CFe},
        {"LISTA_INICIAL", s.LISTA_INICIAL},
        {"LISTA_FINAL", s.LISTA_FINAL},
        {"DH_CFe", dataHora(s.DH_CFe)},
        {"DH_ULTIMA", dataHora(s.DH_ULTIMA)},
        {"CERT_EMISSAO", data(s.CERT_EMISSAO)},
        {"CERT_VENCIMENTO", data(s.CERT_VENCIMENTO)},
        {"ESTADO_OPERACAO", EstadoOperacaoToStr(s.ESTADO_OPERACAO)},
    };
    QStringList linhas;
    for (const auto& [rotulo, valor] : campos)
        linhas << QString::fromLatin1(rotulo).leftJustified(15, QLatin1Char('.')) + QStringLiteral(": ") + valor;
    return linhas.join(QStringLiteral("\r\n"));
}

TFerramentasFiscais LigarFerramentasFiscais(TfrmConfiguracao& form)
{
    TFerramentasFiscais r;
    if (auto* cert = form.findChild<QGroupBox*>(QStringLiteral("gbCertificado"))) {
        r.btnSelecionarCertificado = NovoBotao(cert, QStringLiteral("Selecionar Certificado"), QStringLiteral("btnSelecionarCertificado"));
        QObject::connect(r.btnSelecionarCertificado, &QPushButton::clicked, &form,
                         [&form] { plat::ExecutarComando([&form] { SelecionarCertificadoConfiguracao(form); }); });
    }
    auto* cert = form.findChild<QGroupBox*>(QStringLiteral("gbCertificado"));
    auto* serie = form.Controle<QLineEdit>(QStringLiteral("EDNFCENUMSERIECERTIFICADO"));
    if (cert && serie) {
        // The three arrays run in parallel: index i joins the result field, the caption and the
        // object name. The caption is also the key that InformacaoCertificado compares, so
        // changing one here means changing it there.
        QPushButton** botoes[] = {&r.btnDataValidade, &r.btnNumSerie, &r.btnSubjectName, &r.btnCNPJ};
        const char* textos[] = {"Data de Validade", "Num.Série", "Subject Name", "CNPJ"};
        const char* nomes[] = {"btnDataValidade", "btnNumSerie", "btnSubjectName", "btnCNPJ"};
        QList<QPushButton*> dependentes;
        for (int i = 0; i < 4; ++i) {
            const QString texto = QString::fromUtf8(textos[i]);
            QPushButton* b = NovoBotao(cert, texto, QString::fromLatin1(nomes[i]));
            *botoes[i] = b;
            dependentes << b;
            QObject::connect(b, &QPushButton::clicked, &form, [&form, texto] {
                plat::ExecutarComando([&form, texto] {
                    plat::MostrarMensagem(QString(), InformacaoCertificado(form, texto));
                });
            });
        }
        // The list is captured by value because the connection outlives this function. A serial of
        // blanks only counts as empty and disables the four buttons; the SHA256 button is not in
        // the list.
        const auto habilitar = [dependentes](const QString& t) {
            for (QPushButton* b : dependentes)
                b->setEnabled(!t.trimmed().isEmpty());
        };
        QObject::connect(serie, &QLineEdit::textChanged, &form, habilitar);
        // textChanged fires only on a change, so the initial state has to be set by hand.
        habilitar(serie->text());
        r.btnSHA256 = NovoBotao(cert, QStringLiteral("SHA256+RSA"), QStringLiteral("btnSHA256"));
        QObject::connect(r.btnSHA256, &QPushButton::clicked, &form, [&form] {
            plat::ExecutarComando([&form] { plat::MostrarMensagem(QString(), SHA256Configuracao(form)); });
        });
    }
    if (form.gbSAT) {
        // The form is the parent and deletes this object; the returned structure only points to
        // it.
        r.sat = new TFerramentasSATConfiguracao(form);
        r.btnExtrairLog = r.sat->btnExtrairLog;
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
        // An empty choice keeps the serial already on the form. Setting a different one fires
        // textChanged, which updates the dependent buttons.
        if (!escolhido.isEmpty())
            serie->setText(escolhido);
    }
}

}  // namespace programa
