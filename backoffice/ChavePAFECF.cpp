/*
 * Adds a group to the settings form that shows whether a signing key is installed and imports one
 * from a file. An import goes from the file chooser to a bounded read, then to the verifier, and
 * only an accepted key is written to the settings file and to the form's loaded copy. The buffers
 * holding the key are wiped on the way out, and the label is refreshed from the file afterwards.
 */
#include "ChavePAFECF.h"

#include "frmConfiguracao.h"

#include <ConfigArquivo.h>
#include <DialogoArquivo.h>
#include <Mensagens.h>
#include <Segredos.h>

#include <QBoxLayout>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <exception>

const QString kChavePAFECF = QStringLiteral("EDPAFCHAVERSA");

namespace {

// A PEM private key takes a few kilobytes; anything much larger is not one and is not read whole.
constexpr qint64 kMaxArquivoChave = 64 * 1024;

const QString kLegenda = QStringLiteral("Chave RSA do PAF-ECF");

}  // namespace

TChavePAFECF::TChavePAFECF(TfrmConfiguracao& form, TVerificadorChavePAF verificador)
    : QObject(&form), m_form(form), m_verificador(std::move(verificador))
{
    // The page is whatever holds gbECF; without that group the form itself takes its place.
    auto* grupo = form.findChild<QGroupBox*>(QStringLiteral("gbECF"));
    QWidget* pagina = grupo ? grupo->parentWidget() : &form;
    gbChave = new QGroupBox(kLegenda, pagina);
    gbChave->setObjectName(QStringLiteral("gbChavePAFECF"));
    auto* l = new QHBoxLayout(gbChave);
    lbSituacao = new QLabel(gbChave);
    lbSituacao->setObjectName(QStringLiteral("lbChavePAFECF"));
    l->addWidget(lbSituacao, 1);
    btImportar = new QPushButton(QStringLiteral("Importar chave..."), gbChave);
    btImportar->setObjectName(QStringLiteral("btImportarChavePAFECF"));
    l->addWidget(btImportar);
    if (auto* lp = pagina ? qobject_cast<QBoxLayout*>(pagina->layout()) : nullptr) {
        // After the printer's group and the test panel that follows it; the page ends in a stretch.
        int i = grupo ? lp->indexOf(grupo) : -1;
        if (auto* teste = pagina->findChild<QGroupBox*>(QStringLiteral("gbTesteECF"), Qt::FindDirectChildrenOnly))
            i = std::max(i, lp->indexOf(teste));
        // With the printer's group at 0, the test panel at 1 and the stretch at 2, the new group
        // goes in at 2 and pushes the stretch to 3. When neither group is found it goes before the
        // last item, or at 0 in an empty layout.
        lp->insertWidget(i >= 0 ? i + 1 : std::max(0, lp->count() - 1), gbChave);
    }
    connect(btImportar, &QPushButton::clicked, this, &TChavePAFECF::Importar);
    AtualizarSituacao();
}

bool TChavePAFECF::Instalada() const
{
    try {
        QString chave = LerConfigSegredo(kChavePAFECF, m_form.ArquivoCFG());
        const bool instalada = !chave.trimmed().isEmpty();
        // Only the yes or no leaves this method; the text that was read is wiped before returning.
        plat::ApagarSegredo(chave);
        return instalada;
    } catch (const std::exception&) {
        // A settings file that cannot be read holds no key this program can use.
        return false;
    }
}

void TChavePAFECF::AtualizarSituacao()
{
    lbSituacao->setText(Instalada() ? QStringLiteral("Chave instalada.") : QStringLiteral("Nenhuma chave instalada."));
}

QString TChavePAFECF::ImportarArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(arquivo);
    // Exactly 65536 bytes still pass, and the read below then takes the whole file.
    if (f.size() > kMaxArquivoChave)
        return QStringLiteral("O arquivo \"%1\" não contém uma chave privada PEM.").arg(arquivo);
    QByteArray pem = f.read(kMaxArquivoChave);
    f.close();
    // An empty text means accepted. With no verifier set the import is refused, so an unchecked
    // key is never stored.
    const QString recusa = m_verificador ? m_verificador(pem) : QStringLiteral("Módulo ainda não disponível nesta versão.");
    if (!recusa.isEmpty()) {
        plat::ApagarSegredo(pem);
        return recusa;
    }
    // PEM is plain ASCII, so Latin-1 turns each byte into one character unchanged.
    QString texto = QString::fromLatin1(pem);
    plat::ApagarSegredo(pem);
    QString erro;
    try {
        // The file at once (the key is installed whatever becomes of the form), and the form's copy,
        // which confirming the form writes over the file.
        GravarConfigSegredo(kChavePAFECF, texto, m_form.ArquivoCFG());
        // The form's copy is touched only once it has been loaded.
        if (m_form.Configuracoes().carregado())
            m_form.Configuracoes().gravarSegredo(kChavePAFECF, texto);
    } catch (const std::exception& e) {
        erro = QStringLiteral("A chave não foi gravada: ") + QString::fromUtf8(e.what());
    }
    // Reached after a failed write too, because the catch only records the message; returning from
    // there would skip the wipe and the refresh.
    plat::ApagarSegredo(texto);
    AtualizarSituacao();
    return erro;
}

void TChavePAFECF::Importar()
{
    const QString arquivo =
        plat::EscolherArquivoAbrir(kLegenda, QStringLiteral("Chave privada PEM|*.pem;*.key|Todos os arquivos|*.*"));
    if (arquivo.isEmpty())
        return;
    const QString erro = ImportarArquivo(arquivo);
    if (erro.isEmpty())
        plat::MostrarMensagem(QStringLiteral("Informação"), QStringLiteral("Chave RSA do PAF-ECF instalada."),
                              plat::Icone::Informacao);
    else
        plat::MostrarMensagem(QStringLiteral("Atenção"), erro, plat::Icone::Aviso);
}

TChavePAFECF* LigarChavePAFECF(TfrmConfiguracao& form, TVerificadorChavePAF verificador)
{
    // The caller need not delete the result: the constructor makes the form its parent.
    return new TChavePAFECF(form, std::move(verificador));
}
