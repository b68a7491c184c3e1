// The terminal settings form: the key rule both ways, the readers' defaults, the confirm checks in
// order, the explicit keys, the opening modes, the secrets, the reseller guard and the company row
// edited beside another terminal; the PAF key imported on the ECF tab.
#include "ChavePAFECF.h"
#include "EdicaoNumero.h"
#include "FixtureApp.h"
#include "GrupoOpcoes.h"
#include "frmConfiguracao.h"
#include "frmSenhaAutorizacao.h"

#include <BuscaEndereco.h>

#include <Abortou.h>
#include <DadosBase.h>
#include <VOZaTEFDTipos.h>

#include <DialogoArquivo.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every line the program logs while a test runs.
QStringList g_registro;
void guardarRegistro(QtMsgType, const QMessageLogContext&, const QString& m)
{
    g_registro << m;
}

class FormConfiguracao : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE BOM"));
        banco->executar(QStringLiteral("update empresas set numero_comanda_inicio = 1, numero_comanda_fim = 999, "
                                       "numero_nfe = 10, numero_nfce = 20, emp_012 = 1 where emp_001 = 1"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
    }
    void TearDown() override
    {
        form.reset();
        TesteApp::TearDown();
    }

    QString arquivo() const { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }

    TfrmConfiguracao& abrir(int tab = -1, bool AVisivel = false)
    {
        form = std::make_unique<TfrmConfiguracao>(nullptr, true, tab, AVisivel);
        form->show();
        form->executarFormShow();
        return *form;
    }

    // "Confirmar" answered Yes; true when the form closed confirmed.
    bool confirmar(testsupport::RespondedorTeste& r)
    {
        r.responderProxima(true);
        form->act_confirmarExecute();
        return form->Tag == 1;
    }

    template <class T> T* c(const char* chave) const
    {
        T* w = form->Controle<T>(QString::fromLatin1(chave));
        EXPECT_NE(w, nullptr) << chave;
        return w;
    }

    int linha(const QString& sql) { return banco->valor(sql).toInt(); }

    std::unique_ptr<TfrmConfiguracao> form;
};

// A fresh terminal: every kind loads as off, empty, 0 or its minimum, the fill-ins and the readers'
// defaults are shown; confirmed unchanged, each reader then reads what the form showed.
TEST_F(FormConfiguracao, TerminalNovoMostraPadroesEOsLeitoresLeemOQueFoiMostrado)
{
    testsupport::RespondedorTeste r;
    abrir();
    EXPECT_FALSE(c<QCheckBox>("CKUTILIZAGAVETA")->isChecked());
    EXPECT_EQ(c<QLineEdit>("EDCAMINHOPGDUMP")->text(), QString());
    EXPECT_EQ(c<TEdicaoNumero>("EDVALORCOUVERTFEM")->valor(), plat::Decimal());
    // Homologation until the terminal chooses production.
    EXPECT_EQ(c<TGrupoOpcoes>("RGNFCETIPOAMB")->indice(), 1);
    EXPECT_EQ(c<QSpinBox>("EDBALANCALARGURACODIGOBARRAS")->value(), 12);
    EXPECT_EQ(c<QSpinBox>("EDNFCENUMEROVIAS")->value(), 1);
    EXPECT_EQ(c<QComboBox>("CBNFCEUF")->currentText(), QString());
    // Fill-ins.
    const struct {
        const char* chave;
        const char* texto;
    } preenchidos[] = {{"CBBALANCAPORTASERIAL", "COM1"}, {"CBBALANCABAUD", "9600"}, {"CBBALANCADATABITS", "8"},
                       {"CBECFBAUD", "9600"},            {"CBECFDATABITS", "8"},    {"EDNFCEAGUARDAR", "1"},
                       {"EDNFCETENTATIVAS", "5"},        {"EDNFCEINTERVALO", "1"},  {"EDNFCETIMEOUT", "20"},
                       {"EDSATVERSAOLAYOUT", "00.07"}};
    for (const auto& p : preenchidos) {
        QWidget* w = form->Controle(QString::fromLatin1(p.chave));
        const QString texto = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                                         : static_cast<QLineEdit*>(w)->text();
        EXPECT_EQ(texto, QString::fromLatin1(p.texto)) << p.chave;
    }
    EXPECT_EQ(form->edTEFVias->text(), QStringLiteral("02"));
    EXPECT_EQ(form->rgSuporteEscPos->indice(), 0);  // "Com Suporte"
    EXPECT_EQ(form->seColunas->value(), 48);
    EXPECT_EQ(form->seLinhasEntreExtratos->value(), 3);
    // The readers' defaults.
    const struct {
        const char* chave;
        int valor;
    } padroes[] = {{"CBNFCETIPOEMISSAOSSLLIB", 1}, {"CBNFCECRYPTLIB", 1},      {"CBNFCEHTTPLIB", 3},
                   {"CBNFCEXMLSIGNLIB", 4},        {"EDQTDEVIASPRODUCAO", 1}, {"EDMFETIMEOUT", 30},
                   {"EDORCAMENTODIASVALIDADE", 30}, {"EDNFCERESPOSTAMAXIMAMB", 8},
                   {"EDSMTPPORTA", 465},
                   // The NFC-e in the layout the authorities take (4.00) and with its own receipt.
                   {"CBNFCEVERSAODF", 3},          {"CBNFCETIPODANFE", 4}};
    for (const auto& p : padroes) {
        QWidget* w = form->Controle(QString::fromLatin1(p.chave));
        const int valor = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentIndex()
                                                     : static_cast<QSpinBox*>(w)->value();
        EXPECT_EQ(valor, p.valor) << p.chave;
    }

    ASSERT_TRUE(confirmar(r));
    const QString a = arquivo();
    for (const auto& p : padroes)
        EXPECT_EQ(LerConfigInteiro(QString::fromLatin1(p.chave), a, -1), p.valor) << p.chave;
    EXPECT_EQ(LerConfigTexto(QStringLiteral("TEF_VIAS"), a), QStringLiteral("02"));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("RGNFCETIPOAMB"), a, -1), 1);
    // The class rule: false and 0 are stored, empty texts are not.
    EXPECT_FALSE(LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), a, true));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBNFCEMODELODF"), a, -1), 0);
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDCAMINHOPGDUMP"), a, QStringLiteral("ausente")), QStringLiteral("ausente"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CBNFCEUF"), a, QStringLiteral("ausente")), QStringLiteral("ausente"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), a), QStringLiteral("COM1"));

    // Choosing no production copies stores 0, which the kitchen job then reads instead of its 1.
    abrir();
    c<QSpinBox>("EDQTDEVIASPRODUCAO")->setValue(0);
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("EDQTDEVIASPRODUCAO"), a, 1), 0);
    abrir();
    EXPECT_EQ(c<QSpinBox>("EDQTDEVIASPRODUCAO")->value(), 0);
}

// One value per control kind, stored and shown again; an emptied text deletes its row.
TEST_F(FormConfiguracao, CadaTipoDeControleVoltaComoFoiGravado)
{
    testsupport::CarregarDadosBase(*banco);
    testsupport::RespondedorTeste r;
    abrir();
    c<QCheckBox>("CKUTILIZABALANCA")->setChecked(true);
    c<QLineEdit>("EDREPOSITORIOBKP")->setText(QStringLiteral("/backup"));
    c<TEdicaoNumero>("EDVALORCOUVERTMASC")->setText(QStringLiteral("12,50"));
    c<TGrupoOpcoes>("RGNFCETIPOAMB")->definirIndice(0);
    c<QSpinBox>("EDBALANCATIMEOUT")->setValue(2500);
    c<QComboBox>("CBNFCETIPODANFE")->setCurrentIndex(3);
    c<QComboBox>("CBNFCEUF")->setCurrentIndex(c<QComboBox>("CBNFCEUF")->findText(QStringLiteral("RS")));
    c<QComboBox>("CBBALANCAPORTASERIAL")->setCurrentText(QStringLiteral("COM3"));
    form->seLinhasEntreExtratos->setValue(5);
    form->edTEFReq->setText(QStringLiteral("/tef/req"));
    form->edTEFRep->setText(QStringLiteral("/tef/resp"));
    ASSERT_TRUE(confirmar(r));
    const QString a = arquivo();
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("CKUTILIZABALANCA"), a));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDREPOSITORIOBKP"), a), QStringLiteral("/backup"));
    EXPECT_DOUBLE_EQ(LerConfigReal(QStringLiteral("EDVALORCOUVERTMASC"), a), 12.5);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("RGNFCETIPOAMB"), a, -1), 0);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), a), 2500);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBNFCETIPODANFE"), a), 3);
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CBNFCEUF"), a), QStringLiteral("RS"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), a), QStringLiteral("COM3"));

    // The second show shows what the first confirm stored; the TEF folders need no retyping.
    abrir();
    EXPECT_TRUE(c<QCheckBox>("CKUTILIZABALANCA")->isChecked());
    EXPECT_EQ(c<QLineEdit>("EDREPOSITORIOBKP")->text(), QStringLiteral("/backup"));
    EXPECT_EQ(c<TEdicaoNumero>("EDVALORCOUVERTMASC")->text(), QStringLiteral("12,50"));
    // Production chosen stays production.
    EXPECT_EQ(c<TGrupoOpcoes>("RGNFCETIPOAMB")->indice(), 0);
    EXPECT_EQ(c<QSpinBox>("EDBALANCATIMEOUT")->value(), 2500);
    EXPECT_EQ(c<QComboBox>("CBNFCETIPODANFE")->currentIndex(), 3);
    EXPECT_EQ(c<QComboBox>("CBNFCEUF")->currentText(), QStringLiteral("RS"));
    EXPECT_EQ(c<QComboBox>("CBBALANCAPORTASERIAL")->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(form->seLinhasEntreExtratos->value(), 5);
    c<QLineEdit>("EDREPOSITORIOBKP")->clear();
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDREPOSITORIOBKP"), a, QStringLiteral("ausente")), QStringLiteral("ausente"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("TEF_REQ"), a), QStringLiteral("/tef/req"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("TEF_REP"), a), QStringLiteral("/tef/resp"));
}

// The NFC-e's destination states are the database's, by their two letters; a state stored that the
// list lacks (a database without the states) is shown and kept by a confirm.
TEST_F(FormConfiguracao, UFsDoWebServiceSaoAsDoBanco)
{
    testsupport::RespondedorTeste r;
    GravarConfigTexto(QStringLiteral("CBNFCEUF"), QStringLiteral("SP"), arquivo());
    abrir();
    EXPECT_EQ(c<QComboBox>("CBNFCEUF")->count(), 1);
    EXPECT_EQ(c<QComboBox>("CBNFCEUF")->currentText(), QStringLiteral("SP"));
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CBNFCEUF"), arquivo()), QStringLiteral("SP"));

    testsupport::CarregarDadosBase(*banco);
    abrir();
    QStringList ufs;
    for (int i = 0; i < c<QComboBox>("CBNFCEUF")->count(); ++i)
        ufs << c<QComboBox>("CBNFCEUF")->itemText(i);
    EXPECT_EQ(ufs.join(QLatin1Char(' ')), QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR "
                                                         "RS SC SE SP TO"));
    EXPECT_EQ(c<QComboBox>("CBNFCEUF")->currentText(), QStringLiteral("SP"));
}

// The file is parsed once at show and saved once at confirm; the rows of other owners survive it,
// and it is kept readable by its owner only.
TEST_F(FormConfiguracao, UmaLeituraUmaGravacaoEChavesDeOutrosDonosFicam)
{
    testsupport::RespondedorTeste r;
    const QString a = arquivo();
    TArquivoConfig::CriarPrincipal(a, QStringLiteral("1.0.0.1"));
    GravarConfigLogico(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), true, a);
    GravarConfigTexto(QStringLiteral("EDEMAILENVIOCFE"), QStringLiteral("contador@exemplo.com.br"), a);
    GravarConfigTexto(QStringLiteral("ULTIMAIMPORTACAOXML"), QStringLiteral("/srv/xml"), a);
    GravarConfigTexto(QStringLiteral("CAMINHOCOMPARTILHADO"), QStringLiteral("/srv/k"), a);
    GravarConfigTexto(QStringLiteral("REPRESENTANTEUSUARIO"), QStringLiteral("REVENDA"), a);
    const quint64 antes = ContagemAnalisesConfig();
    abrir();
    EXPECT_LE(ContagemAnalisesConfig() - antes, 1u);
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("VERSAO"), a), QStringLiteral("1.0.0.1"));
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("PRE_FECHAMENTOMESACKIMPCUPOM"), a));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("EDEMAILENVIOCFE"), a), QStringLiteral("contador@exemplo.com.br"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("ULTIMAIMPORTACAOXML"), a), QStringLiteral("/srv/xml"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CAMINHOCOMPARTILHADO"), a), QStringLiteral("/srv/k"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("REPRESENTANTEUSUARIO"), a), QStringLiteral("REVENDA"));
    EXPECT_EQ(QFile::permissions(a) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

// A file that cannot be parsed: the form opens saying so, and a confirm writes nothing.
TEST_F(FormConfiguracao, ArquivoIlegivelAbreAvisandoENaoEGravado)
{
    QDir().mkpath(plat::CaminhoPrograma(QStringLiteral("CONF")));
    {
        QFile f(arquivo());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<DATAPACKET><ROWDATA><ROW NOME=\"VERSAO\"");
    }
    const QByteArray original = lerArquivo(arquivo());
    testsupport::RespondedorTeste r;
    r.esperar();
    abrir();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().first().texto.startsWith(QStringLiteral("Não foi possível ler as configurações: ")))
        << r.mensagens().first().texto.toStdString();
    EXPECT_FALSE(form->ErroLeitura().isEmpty());
    r.limpar();
    r.esperar();
    EXPECT_FALSE(confirmar(r));
    EXPECT_EQ(r.mensagens().last().texto.left(37), QStringLiteral("As configurações não foram gravadas: "));
    EXPECT_EQ(lerArquivo(arquivo()), original);
}

// The confirm checks, each in its turn: the message, the field focused, and the file untouched.
TEST_F(FormConfiguracao, VerificacoesDaConfirmacaoEmOrdem)
{
    testsupport::RespondedorTeste r;
    abrir();
    ASSERT_TRUE(confirmar(r));
    const QByteArray gravado = lerArquivo(arquivo());
    struct Caso {
        const char* nome;
        std::function<void(TfrmConfiguracao&)> preparar;
        QString mensagem;
        std::function<QWidget*(TfrmConfiguracao&)> foco;
    };
    const auto campo = [](const char* chave) {
        return [chave](TfrmConfiguracao& f) { return f.Controle(QString::fromLatin1(chave)); };
    };
    const QList<Caso> casos = {
        {"primeira comanda igual à última",
         [](TfrmConfiguracao& f) {
             static_cast<QSpinBox*>(f.CampoEmpresa(QStringLiteral("numero_comanda_inicio")))->setValue(100);
             static_cast<QSpinBox*>(f.CampoEmpresa(QStringLiteral("numero_comanda_fim")))->setValue(100);
         },
         QStringLiteral("O número final das comandas deve ser maior que o número inicial!"),
         [](TfrmConfiguracao& f) { return f.CampoEmpresa(QStringLiteral("numero_comanda_fim")); }},
        {"couvert da comanda sem mensagem",
         [](TfrmConfiguracao& f) {
             f.Controle<QCheckBox>(QStringLiteral("CKCOUVERTCOMANDA"))->setChecked(true);
             f.Controle<QCheckBox>(QStringLiteral("CKCOUVERTMESA"))->setChecked(true);
             f.Controle<QLineEdit>(QStringLiteral("EDMENSAGEMCOUVERTCOMANDA"))->setText(QStringLiteral("   "));
         },
         QStringLiteral("É necessário informar a mensagem do couvert!"), campo("EDMENSAGEMCOUVERTCOMANDA")},
        {"couvert da mesa sem mensagem",
         [](TfrmConfiguracao& f) { f.Controle<QCheckBox>(QStringLiteral("CKCOUVERTMESA"))->setChecked(true); },
         QStringLiteral("É necessário informar a mensagem do couvert!"), campo("EDMENSAGEMCOUVERTMESA")},
        {"caixa ESC/POS sem arquivo",
         [](TfrmConfiguracao& f) {
             f.Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPCOZINHA2"))->definirIndice(1);
             f.Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPBAR2"))->definirIndice(1);
             f.Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPCAIXA"))->definirIndice(1);
         },
         QStringLiteral("A impressora Caixa foi definida como ESC/POS porém esta não foi configurada! "
                        "Faça a configuração antes de continuar"),
         campo("CXMODOIMPCAIXA")},
        {"MF-e sem pastas",
         [](TfrmConfiguracao& f) {
             f.Controle<QCheckBox>(QStringLiteral("CKUTILIZASAT"))->setChecked(true);
             f.Controle<TGrupoOpcoes>(QStringLiteral("RGTIPOSISSAT"))->definirIndice(1);
             f.Controle<QLineEdit>(QStringLiteral("EDMFEOUTPUT"))->setText(QStringLiteral("/mfe/saida"));
         },
         QStringLiteral("Dados do integrador MFE não informados!"), campo("EDMFEINPUT")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        abrir();
        caso.preparar(*form);
        r.limpar();
        r.esperar();
        EXPECT_FALSE(confirmar(r));
        ASSERT_EQ(r.mensagens().size(), 2);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Confirma as alterações?"));
        EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("ATENÇÃO"));
        EXPECT_EQ(r.mensagens().at(0).padrao, plat::Resposta::Nao);
        EXPECT_EQ(r.mensagens().at(1).texto, caso.mensagem);
        EXPECT_EQ(r.mensagens().at(1).legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().at(1).icone, plat::Icone::Informacao);
        EXPECT_EQ(form->focusWidget(), caso.foco(*form));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(lerArquivo(arquivo()), gravado);
    }
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgSAT));

    // Salão and Ambiente are not examined; a role with its printer file passes.
    abrir();
    form->Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPCOZINHA2"))->definirIndice(1);
    form->Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPBAR2"))->definirIndice(1);
    form->Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPCAIXA"))->definirIndice(1);
    GravarConfigInteiro(QStringLiteral("MODELO"), 1, plat::CaminhoPrograma(QStringLiteral("CONF/IMP_CAIXA.xml")));
    r.limpar();
    EXPECT_TRUE(confirmar(r));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), arquivo()), 1);

    // "No" to the question writes nothing and leaves the form open.
    abrir();
    c<QCheckBox>("CKUTILIZAGAVETA")->setChecked(true);
    const QByteArray antes = lerArquivo(arquivo());
    r.limpar();
    r.responderProxima(false);
    form->act_confirmarExecute();
    EXPECT_EQ(form->Tag, 0);
    EXPECT_EQ(lerArquivo(arquivo()), antes);
}

// The keys written apart from the class rule, and the global state the confirm updates.
TEST_F(FormConfiguracao, ChavesExplicitasEEstadoGlobal)
{
    banco->executar(QStringLiteral("insert into banco (id_banco, banco_descricao) values (9001, '001 - BANCO DO BRASIL')"));
    banco->executar(QStringLiteral("insert into contacorrente (id_empresa, id_contacorrente, id_banco, banco, agencia, conta, "
                                   "id_situacao) values (1, 7, 9001, 'BB', '1234', '99-1', 4)"));
    banco->executar(QStringLiteral("insert into formapgto (emp_001, for_001, for_002, sit_001) values (1, 3, 'CARTÃO', 4)"));
    banco->executar(QStringLiteral("insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao) "
                                   "values (1, 5, 'VENDAS', false, true, 4), (1, 6, 'ALUGUEL', true, false, 4)"));
    testsupport::RespondedorTeste r;
    abrir();
    // A fresh form: "Não" written as false, the lookups on their empty item (0).
    ASSERT_TRUE(confirmar(r));
    const QString a = arquivo();
    EXPECT_FALSE(LerConfigLogico(QStringLiteral("TAXAADICIONAL"), a, true));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBCONTACORRENTEPADRAO"), a, -1), 0);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("TEF_TIPO"), a, -1), 0);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("MODELONAOFISCAL"), a, -1), 1);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("LARGURA"), a, -1), -1);

    GravarConfigLogico(QStringLiteral("TAXAADICIONALCOMANDA"), true, a);
    abrir();
    EXPECT_EQ(form->rgTaxaAdicionalComanda->indice(), 0);
    form->cbImpressoras.value(QStringLiteral("COZINHA"))->setCurrentText(QStringLiteral("Cozinha_Termica"));
    form->cbImpressoras.value(QStringLiteral("CAIXA"))->setCurrentText(QStringLiteral("Caixa_CUPS"));
    form->rgTaxaAdicional->definirIndice(0);
    form->rgTaxaAdicionalComanda->definirIndice(-1);
    form->cbModeloImpGaveta->setCurrentIndex(1);
    form->cbBalancaModelo->setCurrentIndex(2);
    form->cbBalancaParity->setCurrentIndex(2);
    form->cbBalancaStopBits->setCurrentIndex(2);
    form->cbBalancaHandshaking->setCurrentIndex(3);
    ASSERT_EQ(form->cbContaCorrentePadrao->count(), 2);
    ASSERT_EQ(form->cbPlanoContaPadrao->count(), 2);  // receivable accounts only
    form->cbContaCorrentePadrao->setCurrentIndex(1);
    form->cbFormaPagamentoPadrao->setCurrentIndex(1);
    form->cbPlanoContaPadrao->setCurrentIndex(1);
    form->rgSuporteEscPos->definirIndice(1);
    form->seLargura->setValue(80);
    // The managers' list is the TEF component's, in the order of the stored number ("Todos" for none).
    QComboBox* gps = c<QComboBox>("CBXGP");
    ASSERT_EQ(gps->count(), int(TVOZaTEFDTipo::gpCappta) + 1);
    EXPECT_EQ(gps->itemText(0), QStringLiteral("Todos"));
    for (int i = 1; i < gps->count(); ++i)
        EXPECT_EQ(gps->itemText(i), NomeEnum(TVOZaTEFDTipo(i)));
    gps->setCurrentIndex(4);
    EXPECT_EQ(gps->currentText(), QStringLiteral("gpCliSiTef"));
    form->edTEFReq->setText(QStringLiteral("/tef/req"));
    form->edTEFRep->setText(QStringLiteral("/tef/resp"));
    form->edTEFVias->setText(QStringLiteral("01"));
    static_cast<QLineEdit*>(form->CampoEmpresa(QStringLiteral("emp_002")))->setText(QStringLiteral("RESTAURANTE BOM LTDA"));
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CAMIMPCOZINHA"), a), QStringLiteral("Cozinha_Termica"));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), a), QStringLiteral("Caixa_CUPS"));
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("TAXAADICIONAL"), a));
    // No choice: the key keeps what another confirm left there.
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("TAXAADICIONALCOMANDA"), a));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBMODELOIMPGAVETA"), a), 1);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBBALANCAMODELO"), a), 2);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBBALANCAPARITY"), a), 2);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBBALANCASTOPBITS"), a), 2);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBBALANCAHANDSHAKING"), a), 3);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBCONTACORRENTEPADRAO"), a), 7);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBFORMAPAGAMENTOPADRAO"), a), 3);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBPLANOCONTAPADRAO"), a), 5);
    EXPECT_FALSE(LerConfigLogico(QStringLiteral("SUPORTEESCPOS"), a, true));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("LARGURA"), a), 80);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("TEF_TIPO"), a), 4);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBXGP"), a), 4);
    EXPECT_EQ(LerConfigTexto(QStringLiteral("TEF_VIAS"), a), QStringLiteral("01"));
    EXPECT_EQ(Projeto.dTEF_REQ, QStringLiteral("/tef/req"));
    EXPECT_EQ(Projeto.dTEF_REP, QStringLiteral("/tef/resp"));
    EXPECT_EQ(Projeto.dTEF_VIAS, QStringLiteral("01"));
    EXPECT_EQ(Projeto.dTEF_TIPO, 4);
    EXPECT_EQ(Projeto.iContaCorrente, 7);
    EXPECT_EQ(Projeto.iFormaPagamento, 3);
    EXPECT_EQ(Projeto.iPlanoConta, 5);
    EXPECT_EQ(Projeto.sEmp, QStringLiteral("RESTAURANTE BOM LTDA"));
    EXPECT_EQ(Projeto.sEmpFantasia, QStringLiteral("RESTAURANTE BOM FANTASIA"));

    // The lookups open on the global state's values.
    abrir();
    EXPECT_EQ(form->cbContaCorrentePadrao->currentData().toInt(), 7);
    EXPECT_EQ(form->cbPlanoContaPadrao->currentData().toInt(), 5);
    EXPECT_EQ(form->cbImpressoras.value(QStringLiteral("CAIXA"))->currentText(), QStringLiteral("Caixa_CUPS"));
    EXPECT_EQ(form->rgSuporteEscPos->indice(), 1);
    EXPECT_FALSE(form->gbExtratoRelatorio->isHidden());
    EXPECT_TRUE(form->gbExtratoEscPos->isHidden());
}

// Which pages each opening shows.
TEST_F(FormConfiguracao, ModosDeAbertura)
{
    testsupport::RespondedorTeste r;
    const auto visiveis = [this] {
        QStringList l;
        for (int i = 0; i < form->pcPrincipal->count(); ++i)
            if (form->pcPrincipal->isTabVisible(i))
                l << form->pcPrincipal->tabText(i);
        return l;
    };
    abrir(TfrmConfiguracao::pgNFe);
    EXPECT_EQ(visiveis(), QStringList{QStringLiteral("NFE / NFCe")});
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgNFe));

    abrir(-1, true);
    EXPECT_EQ(visiveis(), (QStringList{QStringLiteral("ECF"), QStringLiteral("Representante"), QStringLiteral("Caixa")}));
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgECF));
    // The ECF mode asks nobody: even with no main window there is no authorisation to ask for.
    EXPECT_FALSE(testsupport::Aborta([] { TfrmConfiguracao f(nullptr, false, -1, true); }));

    abrir();
    QStringList todas = {QStringLiteral("Geral"), QStringLiteral("Empresa"), QStringLiteral("SAT / MFE"),
                         QStringLiteral("NFE / NFCe"), QStringLiteral("Mesa"), QStringLiteral("Delivery"),
                         QStringLiteral("PDV"), QStringLiteral("Balcão"), QStringLiteral("Comanda"),
                         QStringLiteral("Impressão"), QStringLiteral("Gaveta"), QStringLiteral("Balança"),
                         QStringLiteral("Orçamento"), QStringLiteral("TEF"), QStringLiteral("Financeiro"),
                         QStringLiteral("Representante"), QStringLiteral("Caixa")};
    EXPECT_EQ(visiveis(), todas);
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgGeral));
    // Sub-pages: "Arquivos" and "Email" hidden; the groups follow their switches.
    EXPECT_FALSE(form->pcNFe->isTabVisible(5));
    EXPECT_FALSE(form->pcNFe->isTabVisible(6));
    EXPECT_TRUE(form->pcNFe->isHidden());
    c<QCheckBox>("CKUTILIZANFE")->setChecked(true);
    EXPECT_FALSE(form->pcNFe->isHidden());
    EXPECT_TRUE(form->gbSAT->isHidden());
    c<QCheckBox>("CKUTILIZASAT")->setChecked(true);
    EXPECT_FALSE(form->gbSAT->isHidden());
    EXPECT_FALSE(form->gbGaveta->isEnabled());
    c<QCheckBox>("CKUTILIZAGAVETA")->setChecked(true);
    EXPECT_TRUE(form->gbGaveta->isEnabled());

    // Without ASenha the manager is asked; with no main window to ask, nothing opens.
    EXPECT_TRUE(testsupport::Aborta([] { TfrmConfiguracao f(nullptr, false, -1, false); }));
}

// A new shop that opens the ECF form before it has numbered its tabs (or with an ESC/POS role not
// yet set up) saves its printer there: the checks of the pages that form does not show stay with
// the full form, which still refuses the same values.
TEST_F(FormConfiguracao, FormularioDoECFNaoVerificaAsPaginasQueNaoMostra)
{
    testsupport::RespondedorTeste r;
    banco->executar(QStringLiteral("update empresas set numero_comanda_inicio = 0, numero_comanda_fim = 0 where emp_001 = 1"));
    GravarConfigLogico(QStringLiteral("CKCOUVERTMESA"), true, arquivo());
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, arquivo());
    abrir(-1, true);
    c<QCheckBox>("CKUTILIZAECF")->setChecked(true);
    c<QComboBox>("CBECFPORTA")->setCurrentText(QStringLiteral("/dev/pts/7"));
    r.limpar();
    EXPECT_TRUE(confirmar(r));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Confirma as alterações?"));
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgECF));
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("CKUTILIZAECF"), arquivo(), false));
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CBECFPORTA"), arquivo()), QStringLiteral("/dev/pts/7"));

    abrir();
    r.limpar();
    r.esperar();
    EXPECT_FALSE(confirmar(r));
    ASSERT_EQ(r.mensagens().size(), 2);
    EXPECT_EQ(r.mensagens().at(1).texto, QStringLiteral("O número final das comandas deve ser maior que o número inicial!"));
}

// The secrets are masked, stored protected, read back clear (an older clear value too) and never
// logged or shown.
TEST_F(FormConfiguracao, SegredosGravadosProtegidos)
{
    const char* const segredos[] = {"EDNFCESENHACERTIFICADO", "EDNFCEPROXYSENHA", "EDNFCETOKEN",     "EDSATCODATIVACAO",
                                    "EDASSSWH",               "EDSATREDESENHA",   "EDSATREDECODIGO", "EDSATREDEPROXYSENHA",
                                    "EDSMTPSENHA",            "EDSENHADONOBANCO", "EDMFECHAVEVALIDADOR",
                                    "EDECFCHAVEBEMATECH1",    "EDECFCHAVEBEMATECH2"};
    g_registro.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(guardarRegistro);
    testsupport::RespondedorTeste r;
    abrir();
    for (const char* chave : segredos) {
        QLineEdit* e = c<QLineEdit>(chave);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << chave;
        e->setText(QStringLiteral("segredo-") + QString::fromLatin1(chave));
    }
    ASSERT_TRUE(confirmar(r));
    const QString a = arquivo();
    const QByteArray bytes = lerArquivo(a);
    for (const char* chave : segredos) {
        const QString claro = QStringLiteral("segredo-") + QString::fromLatin1(chave);
        EXPECT_TRUE(LerConfigTexto(QString::fromLatin1(chave), a).startsWith(QStringLiteral("KSP1:"))) << chave;
        EXPECT_EQ(LerConfigSegredo(QString::fromLatin1(chave), a), claro) << chave;
        EXPECT_FALSE(bytes.contains(claro.toUtf8())) << chave;
    }
    abrir();
    EXPECT_EQ(c<QLineEdit>("EDNFCETOKEN")->text(), QStringLiteral("segredo-EDNFCETOKEN"));
    // An older file's clear value still reads, and the next confirm protects it.
    GravarConfigTexto(QStringLiteral("EDNFCETOKEN"), QStringLiteral("CSC-ANTIGO"), a);
    abrir();
    EXPECT_EQ(c<QLineEdit>("EDNFCETOKEN")->text(), QStringLiteral("CSC-ANTIGO"));
    ASSERT_TRUE(confirmar(r));
    EXPECT_TRUE(LerConfigTexto(QStringLiteral("EDNFCETOKEN"), a).startsWith(QStringLiteral("KSP1:")));
    EXPECT_EQ(LerConfigSegredo(QStringLiteral("EDNFCETOKEN"), a), QStringLiteral("CSC-ANTIGO"));
    qInstallMessageHandler(anterior);
    // Nothing logged or shown carries a secret, neither the messages nor the program's log files.
    QStringList registrado = g_registro + r.textos();
    QDirIterator it(plat::CaminhoPrograma(QStringLiteral("Log")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        registrado << QString::fromUtf8(lerArquivo(it.next()));
    for (const QString& linha : registrado) {
        EXPECT_FALSE(linha.contains(QStringLiteral("segredo-"))) << linha.toStdString();
        EXPECT_FALSE(linha.contains(QStringLiteral("CSC-ANTIGO"))) << linha.toStdString();
    }
}

// The reseller page opens for the configured pair only; anything else goes back to "Geral".
TEST_F(FormConfiguracao, GuardaDoRepresentante)
{
    testsupport::RespondedorTeste r;
    QString usuario;
    QString senha;
    bool fechar = false;
    int abertos = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmSenhaAutorizacao"), [&](QDialog* d) {
        auto* s = static_cast<TfrmSenhaAutorizacao*>(d);
        ++abertos;
        EXPECT_EQ(s->windowTitle(), QStringLiteral("Senha de Autorização"));
        EXPECT_EQ(s->edSenha->echoMode(), QLineEdit::Password);
        if (fechar) {
            s->reject();
            return s->result();
        }
        QTest::keyClicks(s->edUsuario, usuario);
        s->edSenha->setText(senha);
        s->btConfirmar->click();
        return s->result();
    });
    // No credential configured.
    abrir();
    r.esperar();
    form->pcPrincipal->setCurrentIndex(TfrmConfiguracao::pgRepresentante);
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgGeral));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Você não tem permissão!")});
    EXPECT_EQ(abertos, 0);
    // In the ECF mode "Geral" is hidden: the refusal goes back to the ECF page.
    abrir(-1, true);
    r.limpar();
    r.esperar();
    form->pcPrincipal->setCurrentIndex(TfrmConfiguracao::pgRepresentante);
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgECF));

    const QString a = arquivo();
    GravarConfigTexto(QStringLiteral("REPRESENTANTEUSUARIO"), QStringLiteral("REVENDA"), a);
    GravarConfigTexto(QStringLiteral("REPRESENTANTESENHA"), plat::GerarHashSenha(QStringLiteral("s3nh4")), a);
    const struct {
        const char* usuario;
        const char* senha;
        bool fechar;
        bool abre;
        bool mensagem;
    } casos[] = {{"revenda", "s3nh4", false, true, false},
                 {"REVENDA", "errada", false, false, true},
                 {"OUTRO", "s3nh4", false, false, true},
                 {"", "", true, false, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.usuario);
        abrir();
        r.limpar();
        if (caso.mensagem)
            r.esperar();
        usuario = QString::fromLatin1(caso.usuario);
        senha = QString::fromLatin1(caso.senha);
        fechar = caso.fechar;
        form->pcPrincipal->setCurrentIndex(TfrmConfiguracao::pgRepresentante);
        EXPECT_EQ(form->pcPrincipal->currentIndex(),
                  int(caso.abre ? TfrmConfiguracao::pgRepresentante : TfrmConfiguracao::pgGeral));
        EXPECT_EQ(form->CampoEmpresa(QStringLiteral("b_razao_social"))->isVisibleTo(form.get()), caso.abre);
        EXPECT_EQ(r.textos(), caso.mensagem ? QStringList{QStringLiteral("Você não tem permissão!")} : QStringList());
    }
    // A password kept in clear is no credential.
    GravarConfigTexto(QStringLiteral("REPRESENTANTESENHA"), QStringLiteral("s3nh4"), a);
    abrir();
    r.limpar();
    r.esperar();
    usuario = QStringLiteral("REVENDA");
    senha = QStringLiteral("s3nh4");
    fechar = false;
    form->pcPrincipal->setCurrentIndex(TfrmConfiguracao::pgRepresentante);
    EXPECT_EQ(form->pcPrincipal->currentIndex(), int(TfrmConfiguracao::pgGeral));
}

// Text limits, the pg_dump check and the switches that exclude each other.
TEST_F(FormConfiguracao, LimitesExclusoesEBackup)
{
    testsupport::RespondedorTeste r;
    abrir();
    for (const char* chave : {"EDMENSAGEMCOUVERTMESA", "EDMENSAGEMCOUVERTCOMANDA", "EDMENSAGEMTXSERVICO",
                              "EDMENSAGEMTXSERVICOCOMANDA", "EDMENSAGEMCUPOMDELIVERY"}) {
        QLineEdit* e = c<QLineEdit>(chave);
        e->setText(QString(60, QLatin1Char('x')));
        emit e->editingFinished();
        EXPECT_EQ(e->text().size(), 40) << chave;
    }
    auto* cozinha = c<QCheckBox>("CKIMPRIMEPEDIDOSCOZINHA");
    auto* local = c<QCheckBox>("CKIMPRIMIREMIMPRESSORALOCAL");
    cozinha->setChecked(true);
    local->setChecked(true);
    EXPECT_FALSE(cozinha->isChecked());
    cozinha->setChecked(true);
    EXPECT_FALSE(local->isChecked());
    auto* duas = c<QCheckBox>("CKIMPRIMIRDUASVIASCUPOMBALCAO");
    auto* varias = c<QCheckBox>("CKIMPRIMIRVARIASVIASCUPOMBALCAO");
    duas->setChecked(true);
    varias->setChecked(true);
    EXPECT_FALSE(duas->isChecked());

    c<QLineEdit>("EDCAMINHOPGDUMP")->setText(QStringLiteral("/nao/existe/pg_dump"));
    r.esperar();
    c<QCheckBox>("CKBACKUPAUTOMATICO")->setChecked(true);
    EXPECT_FALSE(c<QCheckBox>("CKBACKUPAUTOMATICO")->isChecked());
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().first().texto,
              QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n/nao/existe/pg_dump!"));
    EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Aviso);
    // A file that is not executable is no pg_dump either; an executable one is.
    c<QLineEdit>("EDCAMINHOPGDUMP")->setText(arquivo());
    r.esperar();
    c<QCheckBox>("CKBACKUPAUTOMATICO")->setChecked(true);
    EXPECT_FALSE(c<QCheckBox>("CKBACKUPAUTOMATICO")->isChecked());
    c<QLineEdit>("EDCAMINHOPGDUMP")->setText(QStringLiteral("/bin/sh"));
    c<QCheckBox>("CKBACKUPAUTOMATICO")->setChecked(true);
    EXPECT_TRUE(c<QCheckBox>("CKBACKUPAUTOMATICO")->isChecked());

    // Number edits refuse what is no number, and these refuse the minus key.
    auto* couvert = c<TEdicaoNumero>("EDVALORCOUVERTFEM");
    couvert->clear();
    QTest::keyClicks(couvert, QStringLiteral("-1a2,5x0"));
    EXPECT_EQ(couvert->text(), QStringLiteral("12,50"));
    auto* taxa = static_cast<TEdicaoNumero*>(form->CampoEmpresa(QStringLiteral("taxadeliverypadrao")));
    taxa->clear();
    QTest::keyClicks(taxa, QStringLiteral("-7,5"));
    EXPECT_EQ(taxa->text(), QStringLiteral("7,5"));
}

// The four library choices move together: a chosen set shows the libraries the NF-e component takes
// for it; "custom" leaves them as they are.
TEST_F(FormConfiguracao, BibliotecasSeguemOTipoDeEmissao)
{
    testsupport::RespondedorTeste r;
    abrir();
    const struct {
        int ssl, crypt, http, xmlsign;
    } casos[] = {{4, 3, 2, 4}, {1, 1, 3, 4}, {0, 0, 0, 0}, {2, 2, 1, 3}, {5, 2, 1, 3}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ssl);
        c<QComboBox>("CBNFCETIPOEMISSAOSSLLIB")->setCurrentIndex(caso.ssl);
        EXPECT_EQ(c<QComboBox>("CBNFCECRYPTLIB")->currentIndex(), caso.crypt);
        EXPECT_EQ(c<QComboBox>("CBNFCEHTTPLIB")->currentIndex(), caso.http);
        EXPECT_EQ(c<QComboBox>("CBNFCEXMLSIGNLIB")->currentIndex(), caso.xmlsign);
    }
}

// ---------------------------------------------------------------------------------------------------
// The company row

TEST_F(FormConfiguracao, DocumentoCepCidadeContaEJuros)
{
    banco->executar(QStringLiteral("insert into paises (pai_001, pai_002) values (1, 'BRASIL')"));
    banco->executar(QStringLiteral("insert into estados (est_001, est_003, pai_001) values (43, 'RS', 1)"));
    banco->executar(QStringLiteral("insert into cidades (cid_001, cid_002, cid_003, est_001) values "
                                   "(4314902, 'PORTO ALEGRE', '4314902', 43), (9, 'SEM IBGE', null, 43)"));
    banco->executar(QStringLiteral("insert into ceps (cep_001, cep_002, cep_003, cep_004, cid_001) values "
                                   "(1, '90010-000', 'CENTRO', 'RUA DOS ANDRADAS', 4314902)"));
    inserirEmpresa(2, QStringLiteral("OUTRA"));
    banco->executar(QStringLiteral("insert into conta (id_empresa, id_conta, descricao, b_pagar, b_receber, id_situacao) "
                                   "values (1, 1, 'FORNECEDORES', true, false, 4), (1, 2, 'VENDAS', false, true, 4), "
                                   "(2, 3, 'DA OUTRA', true, false, 4)"));
    testsupport::RespondedorTeste r;
    abrir();
    // Document masks.
    form->cbTipoDocumento->setCurrentIndex(form->cbTipoDocumento->findData(2));
    form->edDocumento->setText(QStringLiteral("12345678901"));
    form->TipoDocumentoAlterado();
    EXPECT_EQ(form->edDocumento->text(), QStringLiteral("123.456.789-01"));
    form->cbTipoDocumento->setCurrentIndex(form->cbTipoDocumento->findData(3));
    EXPECT_EQ(form->edDocumento->text(), QStringLiteral("12345678901"));
    form->cbTipoDocumento->setCurrentIndex(form->cbTipoDocumento->findData(1));
    form->edDocumento->setText(QStringLiteral("11222333000181"));
    form->TipoDocumentoAlterado();
    EXPECT_EQ(form->edDocumento->text(), QStringLiteral("11.222.333/0001-81"));
    // A switch to a shorter mask and back loses no digit.
    form->cbTipoDocumento->setCurrentIndex(form->cbTipoDocumento->findData(2));
    EXPECT_EQ(form->edDocumento->text(), QStringLiteral("112.223.330-00181"));
    form->cbTipoDocumento->setCurrentIndex(form->cbTipoDocumento->findData(1));
    EXPECT_EQ(form->edDocumento->text(), QStringLiteral("11.222.333/0001-81"));

    // An unknown postal code changes nothing else; a known one brings city and street, not the district.
    auto* rua = static_cast<QLineEdit*>(form->CampoEmpresa(QStringLiteral("cep_004")));
    auto* bairro = static_cast<QLineEdit*>(form->CampoEmpresa(QStringLiteral("cep_003")));
    rua->setText(QStringLiteral("RUA ANTIGA"));
    form->edCep->setText(QStringLiteral("99999-999"));
    form->CepAlterado();
    EXPECT_EQ(form->edCep->text(), QStringLiteral("99999-999"));
    EXPECT_EQ(rua->text(), QStringLiteral("RUA ANTIGA"));
    EXPECT_EQ(form->edCidade->text(), QString());
    form->edCep->setText(QStringLiteral("90010-000"));
    form->CepAlterado();
    EXPECT_EQ(rua->text(), QStringLiteral("RUA DOS ANDRADAS"));
    EXPECT_EQ(bairro->text(), QString());
    EXPECT_EQ(form->edCidade->text(), QStringLiteral("4314902"));
    EXPECT_EQ(form->edCidadeNome->text(), QStringLiteral("PORTO ALEGRE"));
    EXPECT_EQ(form->lbCidadeEstado->text(), QStringLiteral("RS"));
    EXPECT_EQ(form->lbCodIbge->text(), QStringLiteral("4314902"));
    EXPECT_TRUE(r.mensagens().isEmpty());

    // A city without an IBGE code stays, with the warning; an unknown one is refused and cleared.
    r.esperar();
    form->edCidade->setText(QStringLiteral("9"));
    EXPECT_TRUE(form->CidadeAlterada());
    EXPECT_EQ(form->edCidade->text(), QStringLiteral("9"));
    EXPECT_EQ(r.textos().last(),
              QStringLiteral("A cidade selecionada não possui código de IBGE. Este é um campo obrigatório para SAT e NFCe!"));
    r.esperar();
    form->edCidade->setText(QStringLiteral("123"));
    EXPECT_FALSE(form->CidadeAlterada());
    EXPECT_EQ(r.textos().last(), QStringLiteral("Cidade não encontrada(o)!"));
    EXPECT_EQ(form->edCidade->text(), QString());
    EXPECT_EQ(form->edCidadeNome->text(), QString());

    // The default payable account: the company's own payable accounts only.
    for (const char* conta : {"3", "2"}) {
        r.esperar();
        form->edContaPagar->setText(QString::fromLatin1(conta));
        EXPECT_FALSE(form->ContaPagarAlterada()) << conta;
        EXPECT_EQ(form->edContaPagar->text(), QString());
        EXPECT_EQ(r.textos().last(), QStringLiteral("Conta não encontrada(o)!"));
    }
    form->edContaPagar->setText(QStringLiteral("1"));
    EXPECT_TRUE(form->ContaPagarAlterada());
    EXPECT_EQ(form->lbContaPagar->text(), QStringLiteral("FORNECEDORES"));

    // Interest with a fixed or percentual mora ends as simple interest; the mora edits stay off.
    for (int tipo : {3, 4}) {
        form->cbTipoCalculoJuros->setCurrentIndex(form->cbTipoCalculoJuros->findData(tipo));
        EXPECT_EQ(form->cbTipoCalculoJuros->currentData().toInt(), 1) << tipo;
    }
    form->cbTipoCalculoJuros->setCurrentIndex(form->cbTipoCalculoJuros->findData(2));
    EXPECT_EQ(form->cbTipoCalculoJuros->currentData().toInt(), 2);
    EXPECT_FALSE(form->CampoEmpresa(QStringLiteral("juros_mora_valor"))->isEnabled());
    EXPECT_FALSE(form->CampoEmpresa(QStringLiteral("juros_mora_percent"))->isEnabled());

    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(banco->valor(QStringLiteral("select emp_004 from empresas where emp_001 = 1")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(linha(QStringLiteral("select emp_012 from empresas where emp_001 = 1")), 1);
    EXPECT_EQ(linha(QStringLiteral("select coalesce(cid_001, 0) from empresas where emp_001 = 1")), 0);
    EXPECT_EQ(banco->valor(QStringLiteral("select cep_004 from empresas where emp_001 = 1")), QStringLiteral("RUA DOS ANDRADAS"));
    EXPECT_EQ(linha(QStringLiteral("select id_conta_padrao_cpagar_nfe from empresas where emp_001 = 1")), 1);
    EXPECT_EQ(linha(QStringLiteral("select tipo_calculo_juros from empresas where emp_001 = 1")), 2);
}

// A fresh install's company: the city typed by name (its state and IBGE code shown), the address
// confirmed, and its postal code kept for the registers that type it next.
TEST_F(FormConfiguracao, EnderecoDaEmpresaCidadePeloNomeECEPGuardado)
{
    banco->executar(QStringLiteral("insert into paises (pai_001, pai_002) values (1058, 'Brasil');"
                                   "insert into estados (est_001, est_003, pai_001) values (26, 'SP', 1058);"
                                   "insert into cidades (cid_001, cid_002, cid_003, est_001) values "
                                   "(3550308, 'São Paulo', '3550308', 26), (3509502, 'Campinas', '3509502', 26)"));
    testsupport::RespondedorTeste r;
    abrir();
    QTest::keyClicks(form->edCidadeNome, QStringLiteral("sao paulo"));
    EXPECT_EQ(form->cidadePorNome->sugestoes(), QStringList{QStringLiteral("São Paulo - SP")});
    EXPECT_TRUE(form->cidadePorNome->Resolver());
    EXPECT_EQ(form->edCidade->text(), QStringLiteral("3550308"));
    EXPECT_EQ(form->edCidadeNome->text(), QStringLiteral("São Paulo"));
    EXPECT_EQ(form->lbCidadeEstado->text(), QStringLiteral("SP"));
    EXPECT_EQ(form->lbCidadePais->text(), QStringLiteral("Brasil"));
    EXPECT_EQ(form->lbCodIbge->text(), QStringLiteral("3550308"));
    form->edCep->setText(QStringLiteral("01001000"));
    form->CepAlterado();
    EXPECT_EQ(form->edCep->text(), QStringLiteral("01001-000"));
    const auto campo = [this](const char* coluna) { return static_cast<QLineEdit*>(form->CampoEmpresa(QString::fromLatin1(coluna))); };
    campo("cep_004")->setText(QStringLiteral("PRAÇA DA SÉ"));
    campo("emp_007")->setText(QStringLiteral("100"));
    campo("cep_003")->setText(QStringLiteral("SÉ"));
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('/', cep_002, cep_004, emp_007, cep_003, cid_001) from empresas "
                                          "where emp_001 = 1")),
              QStringLiteral("01001-000/PRAÇA DA SÉ/100/SÉ/3550308"));
    EXPECT_EQ(banco->valor(QStringLiteral("select concat_ws('/', cep_002, cep_004, cep_003, cid_001) from ceps")),
              QStringLiteral("01001-000/PRAÇA DA SÉ/SÉ/3550308"));

    // Shown again from the row; a name of no city leaves the company without one until one is chosen.
    abrir();
    EXPECT_EQ(form->edCidadeNome->text(), QStringLiteral("São Paulo"));
    EXPECT_EQ(form->lbCodIbge->text(), QStringLiteral("3550308"));
    form->edCidadeNome->clear();
    QTest::keyClicks(form->edCidadeNome, QStringLiteral("Sao Pablo"));
    r.esperar();
    EXPECT_FALSE(form->cidadePorNome->Resolver());
    EXPECT_EQ(r.textos().last(), QStringLiteral("Cidade não encontrada(o)!"));
    EXPECT_EQ(form->edCidade->text(), QString());
    EXPECT_EQ(form->lbCodIbge->text(), QString());
}

// Two terminals: the form holds no lock, writes only what the user changed, and asks before it
// overwrites a number another terminal moved.
TEST_F(FormConfiguracao, OutroTerminalMoveANumeracaoComOFormularioAberto)
{
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    const auto noOutro = [&](const QString& sql) {
        plat::Consulta q(outro.get());
        q.definirSQL(sql);
        q.executar();
    };
    testsupport::RespondedorTeste r;
    abrir();
    auto* nfe = static_cast<QSpinBox*>(form->CampoEmpresa(QStringLiteral("numero_nfe")));
    ASSERT_EQ(nfe->value(), 10);
    // Nothing is locked while the form is open.
    noOutro(QStringLiteral("update empresas set numero_nfe = 50, emp_003 = 'DO OUTRO' where emp_001 = 1"));
    static_cast<QCheckBox*>(form->CampoEmpresa(QStringLiteral("b_pdv_coletivo")))->setChecked(true);
    EXPECT_EQ(form->AlteracoesEmpresa().keys(), QStringList{QStringLiteral("b_pdv_coletivo")});
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(linha(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), 50);
    EXPECT_EQ(banco->valor(QStringLiteral("select emp_003 from empresas where emp_001 = 1")), QStringLiteral("DO OUTRO"));
    EXPECT_EQ(banco->valor(QStringLiteral("select b_pdv_coletivo from empresas where emp_001 = 1")), QStringLiteral("true"));

    // Changing the number when it moved meanwhile asks first; No keeps the other terminal's number.
    for (const bool sim : {false, true}) {
        SCOPED_TRACE(sim);
        abrir();
        nfe = static_cast<QSpinBox*>(form->CampoEmpresa(QStringLiteral("numero_nfe")));
        noOutro(QStringLiteral("update empresas set numero_nfe = 70 where emp_001 = 1"));
        nfe->setValue(60);
        static_cast<QLineEdit*>(form->CampoEmpresa(QStringLiteral("emp_014")))->setText(QStringLiteral("bar@exemplo.com.br"));
        r.limpar();
        r.responderProxima(true);  // "Confirma as alterações?"
        r.responderProxima(sim);
        form->act_confirmarExecute();
        ASSERT_EQ(r.mensagens().size(), 2);
        EXPECT_EQ(r.mensagens().at(1).texto,
                  QStringLiteral("O número da última nota foi alterado em outro terminal para 70. Gravar 60 mesmo assim?"));
        EXPECT_EQ(r.mensagens().at(1).padrao, plat::Resposta::Nao);
        EXPECT_EQ(form->Tag, 1);
        EXPECT_EQ(linha(QStringLiteral("select numero_nfe from empresas where emp_001 = 1")), sim ? 60 : 70);
        EXPECT_EQ(banco->valor(QStringLiteral("select emp_014 from empresas where emp_001 = 1")),
                  QStringLiteral("bar@exemplo.com.br"));
        noOutro(QStringLiteral("update empresas set numero_nfe = 10 where emp_001 = 1"));
    }

    // A row another terminal holds: the keys are written, the row is not, and the user is told.
    abrir();
    static_cast<QLineEdit*>(form->CampoEmpresa(QStringLiteral("emp_003")))->setText(QStringLiteral("NOVO NOME"));
    c<QCheckBox>("CKUTILIZAGAVETA")->setChecked(true);
    outro->iniciarTransacao();
    noOutro(QStringLiteral("select 1 from empresas where emp_001 = 1 for update"));
    r.limpar();
    r.esperar();
    EXPECT_FALSE(confirmar(r));
    outro->desfazerTransacao();
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), arquivo()));
    EXPECT_EQ(banco->valor(QStringLiteral("select emp_003 from empresas where emp_001 = 1")), QStringLiteral("DO OUTRO"));
    r.limpar();
    EXPECT_TRUE(confirmar(r));
    EXPECT_EQ(banco->valor(QStringLiteral("select emp_003 from empresas where emp_001 = 1")), QStringLiteral("NOVO NOME"));
}

// "Chave RSA do PAF-ECF" with a scripted check: the file chosen through the platform seam, stored
// protected at once and kept by the form's own confirm; the key in no label, box or log line.
const QByteArray kCorpoPAF = QByteArrayLiteral("MIICXAIBAAKBgQDKESTRUNOVACHAVEDETESTEQUENAOEUMACHAVEDEVERDADE0123");
const QByteArray kPemPAF = "-----BEGIN RSA PRIVATE KEY-----\n" + kCorpoPAF + "\n-----END RSA PRIVATE KEY-----\n";

class ChavePAFConfiguracao : public FormConfiguracao {
protected:
    void TearDown() override
    {
        plat::DefinirManipuladorArquivo({});
        FormConfiguracao::TearDown();
    }
    // The form shown with the key group on a check that refuses with `recusa` (empty: accepts).
    TChavePAFECF* abrirComChave(const QString& recusa = QString())
    {
        abrir();
        return LigarChavePAFECF(*form, [this, recusa](const QByteArray& pem) {
            verificados << pem;
            return recusa;
        });
    }
    // The chooser answers with a file holding `conteudo`, or with nothing (cancelled).
    void escolher(const QByteArray& conteudo, bool cancelar = false)
    {
        const QString caminho = QDir(pasta()).filePath(QStringLiteral("chave.pem"));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        plat::DefinirManipuladorArquivo([this, caminho, cancelar](const plat::PedidoArquivo& p) {
            pedidos << p.titulo;
            return cancelar ? QString() : caminho;
        });
    }
    QString chavePAF() const { return LerConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), arquivo()); }

    QList<QByteArray> verificados;
    QStringList pedidos;
};

TEST_F(ChavePAFConfiguracao, ChaveAceitaGravadaProtegidaEMantidaAoConfirmar)
{
    g_registro.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(guardarRegistro);
    TChavePAFECF* chave = abrirComChave();
    EXPECT_EQ(chave->gbChave->title(), QStringLiteral("Chave RSA do PAF-ECF"));
    EXPECT_EQ(chave->gbChave->parentWidget(), form->findChild<QGroupBox*>(QStringLiteral("gbECF"))->parentWidget());
    EXPECT_EQ(chave->lbSituacao->text(), QStringLiteral("Nenhuma chave instalada."));

    testsupport::RespondedorTeste r;
    r.esperar();
    escolher(kPemPAF);
    chave->btImportar->click();
    EXPECT_EQ(pedidos, QStringList({QStringLiteral("Chave RSA do PAF-ECF")}));
    EXPECT_EQ(verificados, QList<QByteArray>({kPemPAF}));
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("Chave RSA do PAF-ECF instalada.")}));
    EXPECT_EQ(chave->lbSituacao->text(), QStringLiteral("Chave instalada."));
    // Stored at once, protected: the file never holds the key's text.
    EXPECT_EQ(chavePAF().toLatin1(), kPemPAF);
    EXPECT_TRUE(LerConfigTexto(QStringLiteral("EDPAFCHAVERSA"), arquivo()).startsWith(QStringLiteral("KSP1:")));
    EXPECT_FALSE(lerArquivo(arquivo()).contains(kCorpoPAF));

    // Confirming writes the form's own copy of the file over it: the key stays.
    ASSERT_TRUE(confirmar(r));
    EXPECT_EQ(chavePAF().toLatin1(), kPemPAF);
    EXPECT_FALSE(lerArquivo(arquivo()).contains(kCorpoPAF));
    EXPECT_EQ(abrirComChave()->lbSituacao->text(), QStringLiteral("Chave instalada."));
    qInstallMessageHandler(anterior);

    QStringList vistos = g_registro + r.textos();
    for (const QLabel* l : form->findChildren<QLabel*>())
        vistos << l->text();
    QDirIterator it(plat::CaminhoPrograma(QStringLiteral("Log")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        vistos << QString::fromLatin1(lerArquivo(it.next()));
    for (const QString& v : vistos)
        EXPECT_FALSE(v.contains(QString::fromLatin1(kCorpoPAF.left(24)))) << v.toStdString();
}

TEST_F(ChavePAFConfiguracao, ChaveRecusadaOuArquivoIlegivelNadaGrava)
{
    // A key already installed is not touched by a refused one.
    GravarConfigSegredo(QStringLiteral("EDPAFCHAVERSA"), QStringLiteral("CHAVE-ANTERIOR"), arquivo());
    const QString recusa = QStringLiteral("A chave do PAF-ECF deve ter 1024 bits; a chave do arquivo tem 2048 bits.");
    TChavePAFECF* chave = abrirComChave(recusa);
    testsupport::RespondedorTeste r;
    r.esperar();
    escolher(kPemPAF);
    chave->btImportar->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens().at(0).texto, recusa);
    EXPECT_EQ(chavePAF(), QStringLiteral("CHAVE-ANTERIOR"));

    // A file that cannot be read reaches no check; a cancelled choice does nothing at all.
    const QString sumido = QDir(pasta()).filePath(QStringLiteral("sumido.pem"));
    EXPECT_EQ(chave->ImportarArquivo(sumido), QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(sumido));
    escolher(kPemPAF, true);
    chave->btImportar->click();
    EXPECT_EQ(verificados.size(), 1);
    EXPECT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(chavePAF(), QStringLiteral("CHAVE-ANTERIOR"));
}

}  // namespace
