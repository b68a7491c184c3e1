// The settings base form: its settings file chosen by the suffix, the readers and writers through it,
// Enter as Tab, Esc, Alt+F4, the required-field star, the date editors' keys and the field styling.
#include "FixtureApp.h"
#include "frmPadrao.h"

#include <PastaPrograma.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

class FormPadrao : public TesteApp {};

void tecla(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(w, &e);
}

// A small heir with three edits, as the settings forms are built.
class TfrmTeste : public TfrmPadrao {
public:
    explicit TfrmTeste(const QString& sufixo = QString()) : TfrmPadrao(nullptr, sufixo)
    {
        edUm = new QLineEdit(pnConteudo);
        edUm->setObjectName(QStringLiteral("edUm"));
        edUm->setGeometry(10, 20, 100, 22);
        edDois = new QLineEdit(pnConteudo);
        edDois->setObjectName(QStringLiteral("edDois"));
        edDois->setGeometry(10, 60, 100, 22);
        edTres = new QLineEdit(pnConteudo);
        edTres->setObjectName(QStringLiteral("edTres"));
        edTres->setGeometry(10, 100, 100, 22);
    }
    QLineEdit* edUm;
    QLineEdit* edDois;
    QLineEdit* edTres;
    QList<int> indices;

protected:
    void Implementa_Ajusta_Componentes(int idx) override { indices << idx; }
};

TEST_F(FormPadrao, SufixoEscolheOArquivoEOSetterTrocaNaHora)
{
    const QString principal = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    const QString outro = plat::CaminhoPrograma(QStringLiteral("CONF/IMPRESSORAS.XML"));
    ASSERT_FALSE(QDir(plat::CaminhoPrograma(QStringLiteral("CONF"))).exists());

    TfrmTeste f(QStringLiteral("CONFIGURACAO"));
    EXPECT_TRUE(QDir(plat::CaminhoPrograma(QStringLiteral("CONF"))).exists());  // created when the form opens it
    EXPECT_EQ(f.cdsCFG.caminho(), principal);
    f.GravaString(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("EPSON"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("camimpcaixa"), principal), QStringLiteral("EPSON"));

    f.SetSufix(QStringLiteral("IMPRESSORAS"));
    EXPECT_EQ(f.cdsCFG.caminho(), outro);
    EXPECT_EQ(f.LerString(QStringLiteral("CAMIMPCAIXA"), QStringLiteral("nenhuma")), QStringLiteral("nenhuma"));
    f.GravaInteger(QStringLiteral("COLUNAS"), 48);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("COLUNAS"), outro), 48);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("COLUNAS"), principal, -1), -1);

    // Assigning the field alone moves nothing until the file is opened again.
    f.fSufix = QStringLiteral("CONFIGURACAO");
    EXPECT_EQ(f.cdsCFG.caminho(), outro);
    f.AbreXMLCFG();
    EXPECT_EQ(f.LerString(QStringLiteral("CAMIMPCAIXA"), QString()), QStringLiteral("EPSON"));

    // A form created hidden just to read the main file.
    TfrmPadrao leitor(nullptr, QStringLiteral("CONFIGURACAO"));
    EXPECT_EQ(leitor.LerString(QStringLiteral("CAMIMPCAIXA"), QString()), QStringLiteral("EPSON"));
}

TEST_F(FormPadrao, LeitoresEGravadoresPeloFormulario)
{
    TfrmTeste f(QStringLiteral("TESTE"));
    const QDateTime momento(QDate(2025, 3, 9), QTime(21, 30, 5, 250));
    f.GravaInteger(QStringLiteral("EDQTDEVIASPRODUCAO"), 2);
    f.GravaFloat(QStringLiteral("EDVALORCOUVERTMASC"), 12.5);
    f.GravaBoolean(QStringLiteral("CKUTILIZAGAVETA"), false);
    f.GravaDateTime(QStringLiteral("DTULTIMOBACKUP"), momento);
    f.GravaString(QStringLiteral("EDMENSAGEMTXSERVICO"), QStringLiteral("Serviço 10%"));
    EXPECT_EQ(f.LerInteger(QStringLiteral("EDQTDEVIASPRODUCAO"), 1), 2);
    EXPECT_EQ(f.LerFloat(QStringLiteral("EDVALORCOUVERTMASC"), 0), 12.5);
    EXPECT_FALSE(f.LerBoolean(QStringLiteral("CKUTILIZAGAVETA"), true));  // false is stored, not deleted
    EXPECT_EQ(f.LerDateTime(QStringLiteral("DTULTIMOBACKUP"), false), momento);
    EXPECT_EQ(f.LerString(QStringLiteral("EDMENSAGEMTXSERVICO"), QString()), QStringLiteral("Serviço 10%"));
    // Keys are used as given.
    EXPECT_EQ(f.LerInteger(QStringLiteral("edQtdeViasProducao"), 1), 1);

    // Zero and the empty text delete.
    f.GravaInteger(QStringLiteral("EDQTDEVIASPRODUCAO"), 0);
    f.GravaFloat(QStringLiteral("EDVALORCOUVERTMASC"), 0);
    f.GravaString(QStringLiteral("EDMENSAGEMTXSERVICO"), QString());
    EXPECT_EQ(f.LerInteger(QStringLiteral("EDQTDEVIASPRODUCAO"), 1), 1);
    EXPECT_EQ(f.LerFloat(QStringLiteral("EDVALORCOUVERTMASC"), 7.5), 7.5);
    EXPECT_EQ(f.LerString(QStringLiteral("EDMENSAGEMTXSERVICO"), QStringLiteral("d")), QStringLiteral("d"));

    // A missing date-time: the zero date-time, or now.
    EXPECT_TRUE(f.LerDateTime(QStringLiteral("DTNUNCA"), false).isNull());
    const QDateTime antes = QDateTime::currentDateTime();
    const QDateTime agora = f.LerDateTime(QStringLiteral("DTNUNCA"), true);
    EXPECT_GE(agora, antes.addSecs(-1));
    EXPECT_LE(agora, QDateTime::currentDateTime());

    // An unreadable file gives way to a new table on GravaString; the readers report it.
    QFile arq(f.cdsCFG.caminho());
    ASSERT_TRUE(arq.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arq.write("<DATAPACKET><ROWDATA><ROW");
    arq.close();
    EXPECT_THROW(f.LerString(QStringLiteral("EDMENSAGEMTXSERVICO"), QString()), plat::Erro);
    f.GravaString(QStringLiteral("EDMENSAGEMTXSERVICO"), QStringLiteral("novo"));
    EXPECT_EQ(f.LerString(QStringLiteral("EDMENSAGEMTXSERVICO"), QString()), QStringLiteral("novo"));
}

TEST_F(FormPadrao, EnterPassaAoProximoCampoEscSaiDoCampoSemFechar)
{
    TfrmTeste f;
    f.show();
    f.edUm->setFocus();
    ASSERT_EQ(f.focusWidget(), f.edUm);
    tecla(f.edUm, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edDois);
    tecla(f.edDois, Qt::Key_Enter);
    EXPECT_EQ(f.focusWidget(), f.edTres);

    // A field in fIgnoraEnter keeps the focus.
    f.fIgnoraEnter << QStringLiteral("edTres");
    tecla(f.edTres, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edTres);

    // Esc takes the focus off the field; the form stays open.
    tecla(f.edTres, Qt::Key_Escape);
    EXPECT_FALSE(f.edTres->hasFocus());
    EXPECT_NE(f.focusWidget(), f.edTres);
    tecla(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.result(), 0);
}

TEST_F(FormPadrao, AltF4CancelaSoOFechamentoSeguinte)
{
    TfrmTeste f;
    f.show();
    f.edUm->setFocus();
    tecla(f.edUm, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(f.bCloseF4);
    EXPECT_FALSE(f.close());  // refused
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.bCloseF4);
    EXPECT_TRUE(f.close());  // any later close goes through
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FormPadrao, EstrelaDeCampoObrigatorioADireitaDoRotulo)
{
    TfrmTeste f;
    auto* rotulo = new QLabel(QStringLiteral("Nome"), f.pnConteudo);
    rotulo->setGeometry(10, 33, 40, 16);
    const QList<QLabel*> estrelas = f.Campo_Obrigatorio({rotulo});
    ASSERT_EQ(estrelas.size(), 1);
    EXPECT_EQ(estrelas.at(0)->text(), QStringLiteral(" *"));
    EXPECT_EQ(estrelas.at(0)->parentWidget(), f.pnConteudo);
    EXPECT_EQ(estrelas.at(0)->x(), 50);
    EXPECT_EQ(estrelas.at(0)->y(), 33);
    EXPECT_EQ(estrelas.at(0)->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(FormPadrao, MaisEMenosDoTecladoNumericoNoEditorDeData)
{
    TfrmTeste f;
    auto* data = new QDateTimeEdit(f.pnConteudo);
    data->setObjectName(QStringLiteral("edData"));
    data->setSpecialValueText(QStringLiteral(" "));
    data->setDateTime(data->minimumDateTime());
    ASSERT_TRUE(TfrmPadrao::EditorDataVazio(data));
    f.show();
    data->setFocus();

    const QDateTime antes = QDateTime::currentDateTime();
    tecla(data, Qt::Key_Plus, Qt::KeypadModifier);
    const QDateTime amanha = data->dateTime();
    EXPECT_EQ(amanha.date(), antes.date().addDays(1));
    EXPECT_LE(qAbs(amanha.time().secsTo(antes.time())), 2);  // at the current time

    tecla(data, Qt::Key_Minus, Qt::KeypadModifier);
    tecla(data, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(data->date(), antes.date().addDays(-1));

    // The "+" of the main keyboard is not the editor's key.
    EXPECT_FALSE(TfrmPadrao::TeclaEditorData(data, Qt::Key_Plus, Qt::NoModifier));
    data->setDateTime(data->minimumDateTime());
    ASSERT_TRUE(TfrmPadrao::TeclaEditorData(data, Qt::Key_Minus, Qt::KeypadModifier));
    EXPECT_EQ(data->date(), QDate::currentDate().addDays(-1));
}

TEST_F(FormPadrao, AjustaComponentesAoMostrar)
{
    TfrmTeste f;
    f.edDois->setFrame(false);
    auto* rotulo = new QLabel(QStringLiteral("Um"), f.pnConteudo);
    rotulo->setBuddy(f.edUm);
    auto* data = new QDateTimeEdit(f.pnConteudo);
    data->setGeometry(200, 20, 150, 22);
    f.show();  // the first show styles the fields
    EXPECT_FALSE(data->findChild<QLineEdit*>()->isReadOnly());  // its own frameless edit is not a display
    EXPECT_TRUE(f.edDois->isReadOnly());
    EXPECT_FALSE(f.edDois->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(f.edDois->font().bold());
    EXPECT_EQ(f.edDois->palette().color(QPalette::Base), QColor(232, 232, 232));
    EXPECT_FALSE(f.edUm->isReadOnly());
    EXPECT_EQ(rotulo->pos(), QPoint(10, 4));  // 16 pixels above its field
    ASSERT_FALSE(f.indices.isEmpty());
    EXPECT_EQ(f.indices.first(), 0);
    for (int i = 0; i < f.indices.size(); ++i)
        EXPECT_EQ(f.indices.at(i), i);
    EXPECT_NE(f.Componente(f.indices.last()), nullptr);

    // Enter skips the display, which is not a tab stop.
    f.edUm->setFocus();
    tecla(f.edUm, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edTres);
}

}  // namespace
