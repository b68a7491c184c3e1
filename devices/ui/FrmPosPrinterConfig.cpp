/*
 * Shows the settings of one named ESC/POS printer, applies them to a live printer object and
 * offers test prints. Values travel from the configuration file to the controls (LerConfiguracao),
 * from the controls to VOZaPosPrinter1 (a handler for each change, aplicarTudo for all at once)
 * and back to the file (GravarConfiguracao). The constructor depends on its order: create the
 * controls, fill the lists, connect the signals, load the file, apply everything. The sample
 * buttons only write tag text into mImp; btImprimirClick sends that text to the printer. Opening
 * the log goes through a replaceable IAbridorArquivo.
 */
#include "FrmPosPrinterConfig.h"

#include "frConfiguraSerial.h"

#include <ConfigArquivo.h>
#include <DataSetXML.h>
#include <VOZaDevice.h>
#include <VOZaPosPrinter.h>
#include <frmMenu.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

TAbridorArquivo g_abridorReal;
// Points to the real opener from the start, so AbridorArquivo can dereference it without a test.
IAbridorArquivo* g_abridor = &g_abridorReal;

// The counts come from the last enumerator of each enum. A model or page added after that one is
// not offered until the name here changes too.
constexpr int kModelos = int(TVOZaPosPrinterModelo::ppEscGPrinter) + 1;
constexpr int kPaginas = int(TVOZaPosPaginaCodigo::pc1252) + 1;

// The position in this table is the value cast to TVOZaPosPaginaCodigo and also the number stored
// in the file, so the order must follow the enum.
const char* const kNomesPagina[kPaginas] = {"pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"};

// A ruler of 80 characters, eight groups of ten. left(n) cuts it to the width under test, and a
// width above 80 still gives 80.
const QString kRegua =
    QStringLiteral("....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8");

QSpinBox* novoSpin(QWidget* dono, const char* nome, int minimo, int maximo, int inicial)
{
    auto* s = new QSpinBox(dono);
    s->setObjectName(QString::fromLatin1(nome));
    // The range comes before the value, because a spin box clamps a value to the range it has at
    // that moment.
    s->setRange(minimo, maximo);
    s->setValue(inicial);
    return s;
}

QCheckBox* novaCaixa(QWidget* dono, const char* nome, const char* legenda)
{
    // Captions hold accented letters and are read as UTF-8; object names are plain ASCII.
    auto* c = new QCheckBox(QString::fromUtf8(legenda), dono);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QPushButton* novoBotao(QWidget* dono, const char* nome, const char* legenda)
{
    auto* b = new QPushButton(QString::fromUtf8(legenda), dono);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

QString texto(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

}  // namespace

bool TAbridorArquivo::Abrir(const QString& arquivo)
{
    // The path is passed as one argument with no shell, so blanks or quotes in it have no effect.
    // True means that xdg-open was started, not that it managed to show the file.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {arquivo});
}

IAbridorArquivo& AbridorArquivo()
{
    return *g_abridor;
}

// The opener is borrowed and never deleted here, so it must live until another one is set. Null
// brings back the built-in one. The previous pointer is returned so that the caller can restore
// it.
IAbridorArquivo* DefinirAbridorArquivo(IAbridorArquivo* abridor)
{
    IAbridorArquivo* anterior = g_abridor;
    g_abridor = abridor ? abridor : &g_abridorReal;
    return anterior;
}

TFrmPosPrinterConfig::TFrmPosPrinterConfig(QWidget* sender, const QString& nome_impressora) : plat::TDialogo(sender)
{
    // Tested before any child is created: the name picks the configuration file, and a blank one
    // would leave the form without a printer to configure.
    if (nome_impressora.trimmed().isEmpty())
        plat::Abort();
    m_nomeImpressora = nome_impressora;
    setObjectName(QStringLiteral("FrmPosPrinterConfig"));
    setWindowTitle(QStringLiteral("Configuração de impressora ESC/POS - ") + m_nomeImpressora);

    // The form is the parent and deletes the printer, so no handler or destructor here does.
    VOZaPosPrinter1 = new TVOZaPosPrinter(this);
    VOZaPosPrinter1->SetName(QStringLiteral("VOZaPosPrinter1"));
    VOZaPosPrinter1->SetModelo(TVOZaPosPrinterModelo::ppEscPosEpson);
    VOZaPosPrinter1->LinhasEntreCupons = 0;

    // ---- settings -------------------------------------------------------------------------------
    cbxModelo = new QComboBox(this);
    cbxModelo->setObjectName(QStringLiteral("cbxModelo"));
    cbxPorta = new QComboBox(this);
    cbxPorta->setObjectName(QStringLiteral("cbxPorta"));
    // Editable, because a shared printer's path or a device name need not be in the list filled
    // below.
    cbxPorta->setEditable(true);
    btConfiguraPorta = novoBotao(this, "btConfiguraPorta", "Configura Porta");
    // The caption is also state: btAtivarClick switches it between "Ativar" and "Desativar", and
    // btImprimirClick reads it.
    btAtivar = novoBotao(this, "btAtivar", "Ativar");
    // The last three numbers are minimum, maximum and starting value. LerConfiguracao later
    // replaces the starting values, but the ranges go on limiting what a file can bring in.
    seColunas = novoSpin(this, "seColunas", 1, 999, 48);
    seEspLinhas = novoSpin(this, "seEspLinhas", 0, 255, 0);
    cbxPagCodigo = new QComboBox(this);
    cbxPagCodigo->setObjectName(QStringLiteral("cbxPagCodigo"));
    seLinhasBuffer = novoSpin(this, "seLinhasBuffer", 0, 255, 0);
    seLinhasPular = novoSpin(this, "seLinhasPular", 0, 255, 0);
    edLog = new QLineEdit(QStringLiteral("PosPrinter.log"), this);
    edLog->setObjectName(QStringLiteral("edLog"));
    SbArqLog = new QToolButton(this);
    SbArqLog->setObjectName(QStringLiteral("SbArqLog"));
    SbArqLog->setText(QStringLiteral("..."));
    SbArqLog->setToolTip(QStringLiteral("Abre Arquivo de Log"));
    cbTraduzirTags = novaCaixa(this, "cbTraduzirTags", "TraduzirTags");
    cbTraduzirTags->setChecked(true);
    cbIgnorarTags = novaCaixa(this, "cbIgnorarTags", "IgnorarTags");
    cbControlePorta = novaCaixa(this, "cbControlePorta", "Controle Porta");
    // These two and cbHRI share seBarrasChange, which reads them together.
    seBarrasLargura = novoSpin(this, "seBarrasLargura", 0, 5, 1);
    seBarrasAltura = novoSpin(this, "seBarrasAltura", 0, 255, 0);
    cbHRI = novaCaixa(this, "cbHRI", "Exibe Numero");
    seQRCodeTipo = novoSpin(this, "seQRCodeTipo", 1, 2, 2);
    seQRCodeLarguraModulo = novoSpin(this, "seQRCodeLarguraModulo", 1, 16, 4);
    seQRCodeErrorLevel = novoSpin(this, "seQRCodeErrorLevel", 0, 3, 0);
    // 32 to 126 are the printable ASCII codes, so bTagLogoClick can show both key codes as
    // characters.
    seLogoKC1 = novoSpin(this, "seLogoKC1", 32, 126, 32);
    seLogoKC2 = novoSpin(this, "seLogoKC2", 32, 126, 32);
    seLogoFatorX = novoSpin(this, "seLogoFatorX", 1, 4, 4);
    seLogoFatorY = novoSpin(this, "seLogoFatorY", 1, 4, 4);

    // ---- pages ----------------------------------------------------------------------------------
    pgPaginas = new QTabWidget(this);
    pgPaginas->setObjectName(QStringLiteral("pgPaginas"));
    mImp = new QPlainTextEdit(this);
    mImp->setObjectName(QStringLiteral("mImp"));
    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    // Tratado stays false: the component writes its log file as well.
    VOZaPosPrinter1->OnGravarLog = [this](const QByteArray& linha, bool&) {
        // The line arrives as ANSI bytes and has to be decoded before the memo can show its
        // accents.
        mLog->appendPlainText(TVOZaPosPrinter::AnsiParaTexto(linha));
    };
    pgPaginas->addTab(mImp, QStringLiteral("Texto a Imprimir"));
    pgPaginas->addTab(mLog, QStringLiteral("Eventos Log"));

    bTagFormatacaoCaracter = novoBotao(this, "bTagFormatacaoCaracter", "Tags de Formatação de Caracter");
    bTagsAlinhamento = novoBotao(this, "bTagsAlinhamento", "Tags de Alinhamento");
    bTagQRCode = novoBotao(this, "bTagQRCode", "Tags de QRCode");
    bTagsCodBarras = novoBotao(this, "bTagsCodBarras", "Tags de Codigo de Barras");
    bTagsTesteInvalidas = novoBotao(this, "bTagsTesteInvalidas", "Teste de Tags Invalidas");
    bTagsTestePagCodigo = novoBotao(this, "bTagsTestePagCodigo", "Teste de página de código");
    bTagLogo = novoBotao(this, "bTagLogo", "Tags de Logotipo");
    btAjuda = novoBotao(this, "btAjuda", "Ajuda - Tags Validas");
    btLimpar = novoBotao(this, "btLimpar", "Limpar");
    btImprimir = novoBotao(this, "btImprimir", "Imprimir");
    btSerial = novoBotao(this, "btSerial", "Teste Impressão Linha a Linha");
    btStatus = novoBotao(this, "btStatus", "Leitura de Status");
    btLeituraInfo = novoBotao(this, "btLeituraInfo", "Leitura de Informações");
    btGaveta = novoBotao(this, "btGaveta", "Abrir Gaveta");

    // ---- layout ---------------------------------------------------------------------------------
    auto* geral = new QFormLayout;
    geral->addRow(QStringLiteral("Modelo"), cbxModelo);
    auto* linhaPorta = new QHBoxLayout;
    linhaPorta->addWidget(cbxPorta, 1);
    linhaPorta->addWidget(btConfiguraPorta);
    linhaPorta->addWidget(btAtivar);
    geral->addRow(QStringLiteral("Porta"), linhaPorta);
    auto* numeros = new QHBoxLayout;
    // Each pair puts a label before its spin box, all on a single row of the form.
    for (auto [rotulo, spin] : {std::pair{"Colunas", seColunas}, std::pair{"Espaços", seEspLinhas},
                                std::pair{"Buffer", seLinhasBuffer}, std::pair{"Linhas Pular", seLinhasPular}}) {
        numeros->addWidget(new QLabel(texto(rotulo), this));
        numeros->addWidget(spin);
    }
    geral->addRow(numeros);
    geral->addRow(QStringLiteral("Pag.codigo (suporte à acentuação)"), cbxPagCodigo);
    auto* linhaLog = new QHBoxLayout;
    linhaLog->addWidget(edLog, 1);
    linhaLog->addWidget(SbArqLog);
    geral->addRow(QStringLiteral("Arq.Log:"), linhaLog);
    auto* caixas = new QHBoxLayout;
    caixas->addWidget(cbTraduzirTags);
    caixas->addWidget(cbIgnorarTags);
    caixas->addWidget(cbControlePorta);
    geral->addRow(caixas);

    // Builds a titled group box from label and widget pairs. A null label gives the widget the
    // whole row, as for cbHRI, whose caption already says what it is.
    const auto grupo = [this](const char* titulo, std::initializer_list<std::pair<const char*, QWidget*>> itens) {
        auto* g = new QGroupBox(texto(titulo), this);
        auto* f = new QFormLayout(g);
        for (const auto& [rotulo, w] : itens)
            if (rotulo)
                f->addRow(texto(rotulo), w);
            else
                f->addRow(w);
        return g;
    };
    auto* grupos = new QHBoxLayout;
    grupos->addWidget(grupo("Cod.Barras", {{"Largura", seBarrasLargura}, {"Altura", seBarrasAltura}, {nullptr, cbHRI}}));
    grupos->addWidget(grupo("QRCode", {{"Tipo", seQRCodeTipo}, {"Largura Mod.", seQRCodeLarguraModulo},
                                       {"ErrorLevel", seQRCodeErrorLevel}}));
    grupos->addWidget(grupo("LogoTipo", {{"KC1", seLogoKC1}, {"KC2", seLogoKC2}, {"FatorX", seLogoFatorX},
                                         {"FatorY", seLogoFatorY}}));

    auto* notas = new QLabel(
        texto("- Em impressoras compartilhadas na rede, prefira o caminho compartilhado da impressora em vez da porta.\n"
              "- Se não existir o modelo da sua impressora ou  se a impressora não responder ao comando (mesmo se o "
              "fabricante selecionado estiver correto), tente utilizar a opção ppEscPosEpson"),
        this);
    notas->setWordWrap(true);

    auto* botoes = new QGridLayout;
    // Two buttons to a row, filled from left to right: index 5 goes to row 2, column 1. Changing
    // the order here moves the buttons without touching their handlers.
    QPushButton* const ordem[] = {bTagFormatacaoCaracter, bTagsAlinhamento, bTagQRCode, bTagsCodBarras,
                                        bTagsTesteInvalidas, bTagsTestePagCodigo, bTagLogo, btAjuda,
                                        btLimpar, btImprimir, btSerial, btStatus, btLeituraInfo, btGaveta};
    for (int i = 0; i < int(std::size(ordem)); ++i)
        botoes->addWidget(ordem[i], i / 2, i % 2);
    auto* baixo = new QHBoxLayout;
    baixo->addLayout(botoes);
    baixo->addWidget(pgPaginas, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(geral);
    layout->addLayout(grupos);
    layout->addWidget(notas);
    layout->addLayout(baixo, 1);

    // ---- opening --------------------------------------------------------------------------------
    AbreXMLCFG();
    // Filled in enum order, because handlers cast the list index straight to the model. The
    // signals are not connected yet, so the first item added does not count as a choice by the
    // user.
    for (int i = 0; i < kModelos; ++i)
        cbxModelo->addItem(NomeModelo(TVOZaPosPrinterModelo(i)));
    for (const char* nome : kNomesPagina)
        cbxPagCodigo->addItem(QString::fromLatin1(nome));
    QStringList portas;
    // The detected serial ports are asked for first, and the blank entry and the usual names
    // follow them. The combo accepts typed text, so this list is only a help.
    VOZaPosPrinter1->Device()->AcharPortasSeriais(portas, 64);
    portas << QString() << QStringLiteral("LPT1") << QStringLiteral("LPT2") << QStringLiteral("COM1")
           << QStringLiteral("COM2") << QStringLiteral("COM3") << QStringLiteral("COM4") << QStringLiteral("COM5");
    cbxPorta->addItems(portas);

    // Wraps an action so that each signal runs it through plat::ExecutarComando. The lambda holds
    // its own copy of the action, because the constructor's locals are gone when the signal fires,
    // and it takes no parameters, so Qt drops the signal's arguments.
    const auto comando = [](auto acao) { return [acao] { plat::ExecutarComando(acao); }; };
    // Ties a spin box to a member function. Several boxes may share one, as the bar-code, QR code
    // and logo groups do below.
    const auto mudou = [this, comando](QSpinBox* s, void (TFrmPosPrinterConfig::*m)()) {
        connect(s, &QSpinBox::valueChanged, this, comando([this, m] { (this->*m)(); }));
    };
    // Takes QAbstractButton, so the tool button SbArqLog is connected in the same way as the push
    // buttons.
    const auto clicou = [this, comando](QAbstractButton* b, void (TFrmPosPrinterConfig::*m)()) {
        connect(b, &QAbstractButton::clicked, this, comando([this, m] { (this->*m)(); }));
    };
    connect(cbxModelo, &QComboBox::currentIndexChanged, this, comando([this] { cbxModeloChange(); }));
    connect(cbxPagCodigo, &QComboBox::currentIndexChanged, this, comando([this] { cbxPaginaCodigoChange(); }));
    // Follows the text and not the index, so a typed port reaches the printer just like a picked
    // one.
    connect(cbxPorta, &QComboBox::currentTextChanged, this, comando([this] { cbxPortaChange(); }));
    connect(edLog, &QLineEdit::textChanged, this, comando([this] { edLogChange(); }));
    connect(cbTraduzirTags, &QCheckBox::toggled, this, comando([this] { cbTraduzirTagsChange(); }));
    connect(cbIgnorarTags, &QCheckBox::toggled, this, comando([this] { cbIgnorarTagsChange(); }));
    connect(cbControlePorta, &QCheckBox::toggled, this, comando([this] { cbControlePortaChange(); }));
    connect(cbHRI, &QCheckBox::toggled, this, comando([this] { seBarrasChange(); }));
    mudou(seEspLinhas, &TFrmPosPrinterConfig::seEspLinhasChange);
    mudou(seColunas, &TFrmPosPrinterConfig::seColunasChange);
    mudou(seLinhasBuffer, &TFrmPosPrinterConfig::seLinhasBufferChange);
    mudou(seLinhasPular, &TFrmPosPrinterConfig::seLinhasPularChange);
    for (QSpinBox* s : {seBarrasLargura, seBarrasAltura})
        mudou(s, &TFrmPosPrinterConfig::seBarrasChange);
    for (QSpinBox* s : {seQRCodeTipo, seQRCodeLarguraModulo, seQRCodeErrorLevel})
        mudou(s, &TFrmPosPrinterConfig::seQRCodeChange);
    for (QSpinBox* s : {seLogoKC1, seLogoKC2, seLogoFatorX, seLogoFatorY})
        mudou(s, &TFrmPosPrinterConfig::seLogoChange);
    clicou(btAtivar, &TFrmPosPrinterConfig::btAtivarClick);
    clicou(btConfiguraPorta, &TFrmPosPrinterConfig::btConfiguraPortaClick);
    clicou(bTagFormatacaoCaracter, &TFrmPosPrinterConfig::bTagFormatacaoCaracterClick);
    clicou(bTagsAlinhamento, &TFrmPosPrinterConfig::bTagsAlinhamentoClick);
    clicou(bTagQRCode, &TFrmPosPrinterConfig::bTagQRCodeClick);
    clicou(bTagsCodBarras, &TFrmPosPrinterConfig::bTagsCodBarrasClick);
    clicou(bTagsTesteInvalidas, &TFrmPosPrinterConfig::bTagsTesteInvalidasClick);
    clicou(bTagsTestePagCodigo, &TFrmPosPrinterConfig::bTagsTestePagCodigoClick);
    clicou(bTagLogo, &TFrmPosPrinterConfig::bTagLogoClick);
    clicou(btAjuda, &TFrmPosPrinterConfig::btAjudaClick);
    clicou(btLimpar, &TFrmPosPrinterConfig::btLimparClick);
    clicou(btImprimir, &TFrmPosPrinterConfig::btImprimirClick);
    clicou(btSerial, &TFrmPosPrinterConfig::btSerialClick);
    clicou(btStatus, &TFrmPosPrinterConfig::btStatusClick);
    clicou(btLeituraInfo, &TFrmPosPrinterConfig::btLeituraInfoClick);
    clicou(btGaveta, &TFrmPosPrinterConfig::btGavetaClick);
    clicou(SbArqLog, &TFrmPosPrinterConfig::SbArqLogClick);

    pgPaginas->setCurrentIndex(0);
    // Runs with the signals connected, so each control whose value changes already passes it to
    // the printer.
    LerConfiguracao();
    // A control given the value it already had says nothing: the printer takes them all once.
    aplicarTudo();
}

TFrmPosPrinterConfig::~TFrmPosPrinterConfig()
{
    // The log handler writes into the memo, which goes before the printer.
    VOZaPosPrinter1->OnGravarLog = nullptr;
}

void TFrmPosPrinterConfig::AbreXMLCFG()
{
    m_arquivo = TfrmMenu::ArquivoImpressora(m_nomeImpressora);
    // An existing file is left alone; only a printer opened here for the first time gets a new
    // one.
    if (QFileInfo::exists(m_arquivo))
        return;
    // The folder may not exist yet, and saving a file does not create it.
    QDir().mkpath(QFileInfo(m_arquivo).absolutePath());
    plat::TDataSetXML(CamposConfig()).salvar(m_arquivo);
}

void TFrmPosPrinterConfig::LerConfiguracao()
{
    // The fallback is 0 unless a caller gives another, such as 48 for COLUNAS or 5 for
    // LINHASPULAR. The keys must match those in GravarConfiguracao.
    const auto inteiro = [this](const char* chave, int padrao = 0) {
        return LerConfigInteiro(QString::fromLatin1(chave), m_arquivo, padrao);
    };
    const auto logico = [this](const char* chave, bool padrao = false) {
        return LerConfigLogico(QString::fromLatin1(chave), m_arquivo, padrao);
    };
    // The lists have no range of their own: a stored index outside them is clamped like the spins.
    cbxModelo->setCurrentIndex(qBound(0, inteiro("MODELO"), kModelos - 1));
    seColunas->setValue(inteiro("COLUNAS", 48));
    seEspLinhas->setValue(inteiro("ESPACOENTRELINHAS"));
    seLinhasBuffer->setValue(inteiro("LINHASBUFFER"));
    seLinhasPular->setValue(inteiro("LINHASPULAR", 5));
    cbxPagCodigo->setCurrentIndex(qBound(0, inteiro("PAGINADECODIGO", int(TVOZaPosPaginaCodigo::pc1252)), kPaginas - 1));
    seBarrasLargura->setValue(inteiro("LARGURA"));
    seBarrasAltura->setValue(inteiro("ALTURA"));
    // A number below a spin box's minimum is raised to it: a TIPO of 0 shows as 1, a KC1 of 0 as
    // 32 and a FATORX of 0 as 1. The raised value is the one saved later.
    seQRCodeTipo->setValue(inteiro("TIPO"));
    seQRCodeLarguraModulo->setValue(inteiro("LARGURAMODULO"));
    seQRCodeErrorLevel->setValue(inteiro("ERRORLEVEL"));
    seLogoKC1->setValue(inteiro("KC1"));
    seLogoKC2->setValue(inteiro("KC2"));
    seLogoFatorX->setValue(inteiro("FATORX"));
    seLogoFatorY->setValue(inteiro("FATORY"));
    const QString porta = LerConfigTexto(QStringLiteral("PORTA"), m_arquivo);
    // The stored port may be a path that no list contains, so it is written into entry 0, which is
    // then selected.
    cbxPorta->setItemText(0, porta);
    cbxPorta->setCurrentIndex(0);
    cbxPorta->setEditText(porta);
    edLog->setText(LerConfigTexto(QStringLiteral("ARQLOG"), m_arquivo));
    cbControlePorta->setChecked(logico("CONTROLEPORTA"));
    // Tag translation is the one switch that falls back to on; the others fall back to off.
    cbTraduzirTags->setChecked(logico("TRADUZIRTAGS", true));
    cbIgnorarTags->setChecked(logico("IGNORARTAGS"));
    cbHRI->setChecked(logico("HRI"));
}

// Writes every control under the key LerConfiguracao reads, so a new setting needs a line in both.
// Values come from the controls and not from the printer.
void TFrmPosPrinterConfig::GravarConfiguracao()
{
    const auto inteiro = [this](const char* chave, int valor) { GravarConfigInteiro(QString::fromLatin1(chave), valor, m_arquivo); };
    const auto logico = [this](const char* chave, bool valor) { GravarConfigLogico(QString::fromLatin1(chave), valor, m_arquivo); };
    // The model and the code page are stored as list positions, which equal the enum values.
    // Reordering either enum would change what existing files mean.
    inteiro("MODELO", cbxModelo->currentIndex());
    inteiro("COLUNAS", seColunas->value());
    inteiro("ESPACOENTRELINHAS", seEspLinhas->value());
    inteiro("LINHASBUFFER", seLinhasBuffer->value());
    inteiro("LINHASPULAR", seLinhasPular->value());
    inteiro("PAGINADECODIGO", cbxPagCodigo->currentIndex());
    inteiro("LARGURA", seBarrasLargura->value());
    inteiro("ALTURA", seBarrasAltura->value());
    inteiro("TIPO", seQRCodeTipo->value());
    inteiro("LARGURAMODULO", seQRCodeLarguraModulo->value());
    inteiro("ERRORLEVEL", seQRCodeErrorLevel->value());
    inteiro("KC1", seLogoKC1->value());
    inteiro("KC2", seLogoKC2->value());
    inteiro("FATORX", seLogoFatorX->value());
    inteiro("FATORY", seLogoFatorY->value());
    // The port is stored as text, not as an index, because the list depends on the computer and
    // the port may have been typed.
    GravarConfigTexto(QStringLiteral("PORTA"), cbxPorta->currentText(), m_arquivo);
    GravarConfigTexto(QStringLiteral("ARQLOG"), edLog->text(), m_arquivo);
    logico("CONTROLEPORTA", cbControlePorta->isChecked());
    logico("TRADUZIRTAGS", cbTraduzirTags->isChecked());
    logico("IGNORARTAGS", cbIgnorarTags->isChecked());
    logico("HRI", cbHRI->isChecked());
}

void TFrmPosPrinterConfig::done(int r)
{
    // QDialog ends accept, reject and the window's close button in done, so the settings are saved
    // on each of these ways out, before the base closes the form.
    plat::ExecutarComando([this] { GravarConfiguracao(); });
    plat::TDialogo::done(r);
}

// ---- live apply ---------------------------------------------------------------------------------

void TFrmPosPrinterConfig::cbxModeloChange()
{
    try {
        // currentIndex is -1 when nothing is selected; qMax turns that into the first model
        // instead of casting -1 to the enum.
        VOZaPosPrinter1->SetModelo(TVOZaPosPrinterModelo(qMax(0, cbxModelo->currentIndex())));
    } catch (...) {
        // If the printer refuses the model, the lists return to what it still has; the error then
        // goes on to plat::ExecutarComando.
        mostrarModeloEPorta();
        throw;
    }
}

void TFrmPosPrinterConfig::cbxPaginaCodigoChange()
{
    // A plain field, unlike the model, so there is no refusal to undo here.
    VOZaPosPrinter1->PaginaDeCodigo = TVOZaPosPaginaCodigo(qMax(0, cbxPagCodigo->currentIndex()));
}

void TFrmPosPrinterConfig::cbxPortaChange()
{
    // The printer refuses a new port while active; the combo shows the one it kept.
    const auto mostrar = qScopeGuard([this] {
        if (cbxPorta->currentText() != VOZaPosPrinter1->Porta()) {
            // Without the blocker, setting the text would emit currentTextChanged and enter this
            // handler again.
            const QSignalBlocker b(cbxPorta);
            cbxPorta->setEditText(VOZaPosPrinter1->Porta());
        }
    });
    // The guard above runs after this call whether it returns or throws, so the combo and the
    // printer agree in both cases.
    VOZaPosPrinter1->SetPorta(cbxPorta->currentText());
}

void TFrmPosPrinterConfig::seEspLinhasChange()
{
    // The spin box stops at 255, so the cast to quint8 loses nothing.
    VOZaPosPrinter1->EspacoEntreLinhas = quint8(seEspLinhas->value());
}

void TFrmPosPrinterConfig::seColunasChange()
{
    VOZaPosPrinter1->ColunasFonteNormal = seColunas->value();
}

void TFrmPosPrinterConfig::seLinhasBufferChange()
{
    VOZaPosPrinter1->LinhasBuffer = seLinhasBuffer->value();
}

void TFrmPosPrinterConfig::seLinhasPularChange()
{
    VOZaPosPrinter1->LinhasEntreCupons = seLinhasPular->value();
}

void TFrmPosPrinterConfig::cbTraduzirTagsChange()
{
    VOZaPosPrinter1->SetTraduzirTags(cbTraduzirTags->isChecked());
}

void TFrmPosPrinterConfig::cbIgnorarTagsChange()
{
    VOZaPosPrinter1->SetIgnorarTags(cbIgnorarTags->isChecked());
}

void TFrmPosPrinterConfig::cbControlePortaChange()
{
    VOZaPosPrinter1->ControlePorta = cbControlePorta->isChecked();
}

void TFrmPosPrinterConfig::edLogChange()
{
    VOZaPosPrinter1->ArqLOG = edLog->text();
}

void TFrmPosPrinterConfig::seBarrasChange()
{
    // One handler for three controls: it copies all of them whichever one changed, which also lets
    // aplicarTudo reuse it.
    VOZaPosPrinter1->ConfigBarras.MostrarCodigo = cbHRI->isChecked();
    VOZaPosPrinter1->ConfigBarras.LarguraLinha = seBarrasLargura->value();
    VOZaPosPrinter1->ConfigBarras.Altura = seBarrasAltura->value();
}

void TFrmPosPrinterConfig::seQRCodeChange()
{
    // The spin ranges (tipo 1 to 2, module width 1 to 16, error level 0 to 3) limit what reaches
    // these setters.
    VOZaPosPrinter1->ConfigQRCode.setTipo(seQRCodeTipo->value());
    VOZaPosPrinter1->ConfigQRCode.setLarguraModulo(seQRCodeLarguraModulo->value());
    VOZaPosPrinter1->ConfigQRCode.setErrorLevel(seQRCodeErrorLevel->value());
}

void TFrmPosPrinterConfig::seLogoChange()
{
    // The ranges of 32 to 126 and 1 to 4 fit in a quint8, so none of the four casts can wrap.
    VOZaPosPrinter1->ConfigLogo.KeyCode1 = quint8(seLogoKC1->value());
    VOZaPosPrinter1->ConfigLogo.KeyCode2 = quint8(seLogoKC2->value());
    VOZaPosPrinter1->ConfigLogo.FatorX = quint8(seLogoFatorX->value());
    VOZaPosPrinter1->ConfigLogo.FatorY = quint8(seLogoFatorY->value());
}

// Copies every control to the printer without waiting for change signals. The constructor needs it
// for values that equalled the starting ones, and btAtivarClick uses it so that the port opens
// with what the form shows. A new setting needs a line here besides its own handler.
void TFrmPosPrinterConfig::aplicarTudo()
{
    TVOZaPosPrinter& p = *VOZaPosPrinter1;
    // The model and the port can be refused, so an exception in these two lines leaves the
    // remaining settings unapplied and goes to the caller.
    p.SetModelo(TVOZaPosPrinterModelo(qMax(0, cbxModelo->currentIndex())));
    p.SetPorta(cbxPorta->currentText());
    p.ArqLOG = edLog->text();
    p.LinhasBuffer = seLinhasBuffer->value();
    p.LinhasEntreCupons = seLinhasPular->value();
    p.EspacoEntreLinhas = quint8(seEspLinhas->value());
    p.ColunasFonteNormal = seColunas->value();
    p.ControlePorta = cbControlePorta->isChecked();
    p.SetTraduzirTags(cbTraduzirTags->isChecked());
    p.SetIgnorarTags(cbIgnorarTags->isChecked());
    p.PaginaDeCodigo = TVOZaPosPaginaCodigo(qMax(0, cbxPagCodigo->currentIndex()));
    seBarrasChange();
    seQRCodeChange();
    seLogoChange();
}

void TFrmPosPrinterConfig::mostrarModeloEPorta()
{
    // Both lists are blocked, since this shows the printer's state and must not be taken as a new
    // choice and applied again.
    const QSignalBlocker b1(cbxModelo), b2(cbxPorta);
    cbxModelo->setCurrentIndex(int(VOZaPosPrinter1->Modelo()));
    cbxPorta->setEditText(VOZaPosPrinter1->Porta());
}

// ---- activation ---------------------------------------------------------------------------------

void TFrmPosPrinterConfig::btAtivarClick()
{
    TVOZaPosPrinter& p = *VOZaPosPrinter1;
    // The printer's own state decides the direction of the click, not the caption.
    if (p.Ativo()) {
        p.Desativar();
        // Reached only when Desativar returned, so an error there leaves the caption and the port
        // button as they were.
        btAtivar->setText(QStringLiteral("Ativar"));
        btConfiguraPorta->setEnabled(true);
        return;
    }
    // The whole form is disabled while the port is being opened, so no click or edit can change
    // the settings halfway.
    setEnabled(false);
    bool ativou = false;
    {
        // A USB hook may have changed the model: the lists show what the printer ended with.
        const auto reabilitar = qScopeGuard([this] {
            // The guard runs when the inner block ends, after any error message was shown, and
            // also when something other than std::exception passes through. The form therefore
            // never stays disabled.
            setEnabled(true);
            mostrarModeloEPorta();
        });
        try {
            aplicarTudo();
            p.Ativar();
            // Reached only when both calls above returned; it tells success from an error that was
            // caught and shown.
            ativou = true;
        } catch (const std::exception& e) {
            plat::MostrarMensagem(QStringLiteral("Atenção"),
                                  QStringLiteral("Erro ao ativar a porta da impressora, verifique a porta!!! Detalhe do erro:\r\n")
                                      + QString::fromUtf8(e.what()),
                                  plat::Icone::Erro);
        }
    }
    if (!ativou)
        return;
    // The port settings stay locked until the printer is deactivated, which enables the button
    // again.
    btConfiguraPorta->setEnabled(false);
    btAtivar->setText(QStringLiteral("Desativar"));
    // Only a set-up that opened its port is saved here (closing the form saves in any case).
    GravarConfiguracao();
}

void TFrmPosPrinterConfig::btConfiguraPortaClick()
{
    TVOZaDevice& device = *VOZaPosPrinter1->Device();
    // The dialog edits a device of its own, loaded with the printer's port and parameters.
    // Cancelling leaves the printer's device untouched.
    TfrConfiguraSerial dialogo(this);
    dialogo.Device->SetPorta(device.Porta());
    dialogo.cmbPortaSerial->setEditText(cbxPorta->currentText());
    dialogo.Device->SetParamsString(device.ParamsString());
    if (plat::ExecModal(&dialogo) != QDialog::Accepted)
        return;
    // Changing the combo text emits its signal, and cbxPortaChange passes the port to the printer.
    // Only the serial parameters have to be copied by hand on the next line.
    cbxPorta->setEditText(dialogo.Device->Porta());
    device.SetParamsString(dialogo.Device->ParamsString());
}

// ---- test texts ---------------------------------------------------------------------------------

void TFrmPosPrinterConfig::adicionar(const QStringList& linhas)
{
    // Each call adds to the end of the memo, so samples from several buttons pile up until
    // btLimparClick or btAjudaClick replaces the text.
    for (const QString& l : linhas)
        mImp->appendPlainText(l);
}

// One sample text for two uses: a button adds it to the memo and btSerialClick prints it line by
// line. Upper and lower case are mixed in the tags on purpose to be harmless, since tag lookup
// ignores case.
QStringList TFrmPosPrinterConfig::linhasFormatacaoCaracter() const
{
    // Widths come from the printer and not from the spin box, because the expanded and condensed
    // ones are calculated there.
    const TVOZaPosPrinter& p = *VOZaPosPrinter1;
    // Gives titles such as "FONTE NORMAL: 48 Colunas". The ruler on the next line is cut to the
    // same number, so a wrong column setting shows on paper as a ruler that wraps or stops short.
    const auto titulo = [](const char* inicio, int colunas) {
        return texto(inicio) + QString::number(colunas) + QStringLiteral(" Colunas");
    };
    return {
        QStringLiteral("</zera>"),
        QStringLiteral("</linha_dupla>"),
        titulo("FONTE NORMAL: ", p.ColunasFonteNormal),
        kRegua.left(p.ColunasFonteNormal),
        titulo("<e>EXPANDIDO: ", p.ColunasFonteExpandida()),
        kRegua.left(p.ColunasFonteExpandida()),
        titulo("</e><c>CONDENSADO: ", p.ColunasFonteCondensada()),
        kRegua.left(p.ColunasFonteCondensada()),
        titulo("<e><c>EXPANDIDO + CONDENSADO: ", 32),
        kRegua.left(32),
        QStringLiteral("</c></e><n>FONTE NEGRITO</N>"),
        QStringLiteral("<in>FONTE INVERTIDA</in>"),
        QStringLiteral("<S>FONTE SUBLINHADA</s>"),
        QStringLiteral("<i>FONTE ITALICO</i>"),
        QStringLiteral("<a>FONTE ALTURA DUPLA</a>"),
        QStringLiteral("<n>NEGRITO <i>E ITALICO LIGADOS"),
        QStringLiteral("</fn>FONTE NORMAL"),
        QStringLiteral("<S><I>SUBLINHADO E ITALICO</i></s>"),
        QStringLiteral("<e><n>EXPANDIDO E NEGRITO</N></E>"),
        QStringLiteral("<c><in>CONDENSADO E INVERTIDO</IN></C>"),
        QStringLiteral("</FB>FONTE TIPO B"),
        QStringLiteral("<n>FONTE TIPO B NEGRITO</n>"),
        QStringLiteral("</FA>FONTE TIPO A"),
        QStringLiteral("</FN>FONTE NORMAL"),
        QStringLiteral("</corte_total>"),
    };
}

void TFrmPosPrinterConfig::bTagFormatacaoCaracterClick()
{
    adicionar(linhasFormatacaoCaracter());
}

void TFrmPosPrinterConfig::bTagsAlinhamentoClick()
{
    const QStringList estilos = {QStringLiteral("<n>FONTE NEGRITO</n>"), QStringLiteral("<e>FONTE EXPANDIDA</e>"),
                                 QStringLiteral("<a>FONTE ALTURA DUPLA</a>"), QStringLiteral("<c>FONTE CONDENSADA</c>"),
                                 QStringLiteral("<in>FONTE INVERTIDA</in>"), QStringLiteral("<s>FONTE SUBLINHADA</s>"),
                                 QStringLiteral("<i>FONTE ITALICO</i>")};
    QStringList l = {QStringLiteral("</zera>"), QStringLiteral("</linha_dupla>"), QStringLiteral("TEXTO NORMAL")};
    // Each section after the first starts with "</fn>", so a style from the section before cannot
    // carry over. Every section adds nine lines: its title, a plain line and the seven styles.
    for (const char* secao : {"</ae>ALINHADO A ESQUERDA", "</fn></ce>ALINHADO NO CENTRO", "</fn></ad>ALINHADO A DIREITA"}) {
        l << texto(secao) << QStringLiteral("1 2 3 TESTANDO");
        l << estilos;
    }
    l << QStringLiteral("</ae></fn>TEXTO NORMAL") << QStringLiteral("</corte_total>");
    adicionar(l);
}

void TFrmPosPrinterConfig::bTagQRCodeClick()
{
    // The three codes stand under different alignments: the second follows "</ce>" and the third
    // "</ad>".
    adicionar({QStringLiteral("</zera>"), QStringLiteral("</linha_dupla>"),
               QStringLiteral("<qrcode>https://www.example.com.br/kestrunova</qrcode>"), QStringLiteral("</ce>"),
               QStringLiteral("<qrcode>https://www.example.com.br/kestrunova/cardapio</qrcode>"), QStringLiteral("</ad>"),
               QStringLiteral("<qrcode>https://www.example.com.br/kestrunova/suporte?impressora=escpos</qrcode>"),
               QStringLiteral("</corte_total>")});
}

void TFrmPosPrinterConfig::bTagsCodBarrasClick()
{
    // The legend prints as text beside its bars, so the two can be compared. EAN8, EAN13 and UPCA
    // are given 7, 12 and 11 digits, which leaves out the check digit named in their help texts.
    const struct {
        const char* legenda;
        const char* bloco;
    } codigos[] = {
        {"EAN 8: 1234567", "<ean8>1234567</ean8>"},
        {"EAN13: 123456789012", "<ean13>123456789012</ean13>"},
        {"std25: 1234567890", "<std>1234567890</std>"},
        {"INT25: 1234567890", "<inter>1234567890</inter>"},
        {"CODE11: 1234567890", "<code11>1234567890</code11>"},
        {"CODE39: ABCDE12345", "<code39>ABCDE12345</code39>"},
        {"CODE93: ABC123abc", "<code93>ABC123abc</code93>"},
        {"CODE128: $-=+ABC123abc", "<code128>$-=+ABC123abc</code128>"},
        {"UPCA: 12345678901", "<upca>12345678901</upca>"},
        {"CODABAR: A123456789012345A", "<codabar>A123456789012345A</codabar>"},
        {"MSI: 1234567890", "<msi>1234567890</msi>"},
    };
    QStringList l = {QStringLiteral("</zera>"), QStringLiteral("</ce>"), QStringLiteral("</linha_dupla>")};
    bool primeiro = true;
    for (const auto& c : codigos) {
        // The separator goes between codes and not before the first one: eleven codes get ten
        // lines.
        if (!primeiro)
            l << QStringLiteral("</Linha_Simples>");
        primeiro = false;
        l << texto(c.legenda) << texto(c.bloco);
    }
    l << QStringLiteral("</corte_total>");
    adicionar(l);
}

void TFrmPosPrinterConfig::bTagsTesteInvalidasClick()
{
    // Text that looks like markup but is not. By the rule in AcharProximaTag, "<<< >>>" yields "<
    // >" as a tag; it is registered nowhere in the shared groups, so it should come out as
    // written.
    adicionar({QStringLiteral("</zera>"), texto("<CE>*** TESTE DE TAGS INVÁLIDAS ***</CE>"),
               QStringLiteral("<ce> <<< >>> <\"\"> <'> \" ' </ce>"),
               QStringLiteral("<ad><da><ec></</ed>< ae>>> <inventada>TAGS INVENTADAS</fim_inventada></ad>"),
               QStringLiteral("</corte_total>")});
}

void TFrmPosPrinterConfig::bTagsTestePagCodigoClick()
{
    // The accented letters show whether the chosen code page matches the one the printer uses.
    adicionar({QStringLiteral("</zera>"), QStringLiteral("</linha_dupla>"), texto("ÁÉÍÓÚáéíóúçÇãõÃÕÊêÀà"),
               QStringLiteral("</corte_total>")});
}

void TFrmPosPrinterConfig::bTagLogoClick()
{
    // Read from the printer, which seLogoChange keeps in step with the spin boxes, so the caption
    // shows the values that "</logo>" will work with.
    const TVOZaConfigLogo& logo = VOZaPosPrinter1->ConfigLogo;
    adicionar({QStringLiteral("</zera>"), QStringLiteral("</ce>"),
               QStringLiteral("Logo: ") + QChar(logo.KeyCode1) + QChar(logo.KeyCode2) + QStringLiteral(" - FatorX: ")
                   + QString::number(logo.FatorX) + QStringLiteral(" - FatorY: ") + QString::number(logo.FatorY),
               QStringLiteral("</logo>"), QStringLiteral("</corte_total>")});
}

void TFrmPosPrinterConfig::btAjudaClick()
{
    QStringList tags;
    VOZaPosPrinter1->RetornarTags(tags, true);
    // Replaces the memo's text instead of adding to it, unlike the sample buttons.
    mImp->setPlainText(tags.join(QLatin1Char('\n')));
}

void TFrmPosPrinterConfig::btLimparClick()
{
    mImp->clear();
}

// ---- printer operations -------------------------------------------------------------------------

void TFrmPosPrinterConfig::btImprimirClick()
{
    // "Ativar" on the button means that the port is closed, so printing opens it first through the
    // same path as a click, including the save.
    if (btAtivar->text() == QLatin1String("Ativar")) {
        btAtivarClick();
        // The activation error was shown already; a print on the closed port would only repeat it.
        if (!VOZaPosPrinter1->Ativo())
            return;
    }
    VOZaPosPrinter1->Imprimir(mImp->toPlainText(), false, true, true, 1);
}

void TFrmPosPrinterConfig::btSerialClick()
{
    // Every line is a separate call, while btImprimirClick hands over the whole memo as one text.
    for (const QString& linha : linhasFormatacaoCaracter())
        VOZaPosPrinter1->ImprimirLinha(linha);
}

void TFrmPosPrinterConfig::btStatusClick()
{
    using S = TVOZaPosTipoStatus;
    const TVOZaPosPrinterStatus status = VOZaPosPrinter1->LerStatusImpressora(1);
    QString linha;
    // Tests each status from 0 up to stErroLeitura, so one added after it in the enum would not be
    // listed. Several can be set at once, and their names share one line.
    for (int i = 0; i <= int(S::stErroLeitura); ++i)
        if (status.Contem(S(i)))
            linha += NomeStatus(S(i)) + QStringLiteral(", ");
    mImp->appendPlainText(linha.isEmpty() ? QStringLiteral("Nennhum Erro encontrado") : linha);
}

void TFrmPosPrinterConfig::btLeituraInfoClick()
{
    mImp->appendPlainText(VOZaPosPrinter1->LerInfoImpressora());
}

void TFrmPosPrinterConfig::btGavetaClick()
{
    VOZaPosPrinter1->AbrirGaveta(1);
}

void TFrmPosPrinterConfig::SbArqLogClick()
{
    const QString nome = edLog->text().trimmed();
    // A name without a slash is looked for in the program's folder, as with the default
    // "PosPrinter.log"; anything containing a slash is used as given.
    const QString arquivo = nome.contains(QLatin1Char('/')) ? nome : plat::CaminhoPrograma(nome);
    // Only a file: a folder, a pipe or a device handed to the desktop's opener would start anything.
    const QFileInfo info(arquivo);
    // With an error_code, is_regular_file returns false instead of throwing when the path is
    // missing or cannot be read.
    std::error_code erro;
    // The empty name is tested apart, because it would resolve to the program's folder and the
    // message would not fit. A symbolic link is followed, so one that leads to a regular file
    // passes.
    if (nome.isEmpty() || !std::filesystem::is_regular_file(std::filesystem::path(arquivo.toStdString()), erro)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Arquivo: %1 não encontrado").arg(arquivo),
                              plat::Icone::Aviso);
        return;
    }
    // Given as an absolute path, so the opener does not depend on the current folder. The warning
    // covers an opener that could not be started.
    if (!AbridorArquivo().Abrir(info.absoluteFilePath()))
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Não foi possível abrir o arquivo: %1").arg(info.absoluteFilePath()),
                              plat::Icone::Aviso);
}
