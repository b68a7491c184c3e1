// The emulator's core: construction, activation with its lock and legal notice, the print path and
// the print buffer, the snapshot, the line formatting, and the state file.
#include "VOZaECFNaoFiscal.h"

#include <Arquivos.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaDevice.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFTabelas.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>

namespace {

// End mark for lists in the state file. It is passed as the default to ReadString, so getting it
// back means the key is absent and the list ends there. An element whose own text is exactly this
// mark would end its list as well.
const QString naoFiscalFim = QStringLiteral("*FIM*");
const QString naoFiscalVariaveis = QStringLiteral("Variaveis");
const QString naoFiscalCabecalho = QStringLiteral("Cabecalho");
const QString naoFiscalCabecalhoItem = QStringLiteral("Cabecalho_Item");
const QString naoFiscalImpressora = QStringLiteral("Impressora");
const QString naoFiscalPagamento = QStringLiteral("Pagamento_Cupom");
const QString naoFiscalCNF = QStringLiteral("CNF_Cupom");
const QString naoFiscalFormaPagamento = QStringLiteral("Forma_Pagamento");
const QString naoFiscalComprovante = QStringLiteral("Comprovante_nao_Fiscal");
const QString naoFiscalAliquota = QStringLiteral("Aliquota");

// The path with its extension (after the last dot of the file name) replaced, or added.
QString naoFiscalTrocaExtensao(const QString& caminho, const QString& extensao)
{
    // The dot counts only when it comes after the last slash or backslash, so a dot in a folder
    // name is left alone: "/a.b/state" with ".BUF" becomes "/a.b/state.BUF", and "/a.b/state.INI"
    // becomes the same. With no separator and no dot both positions are -1 and the extension is
    // simply added.
    const qsizetype barra = qMax(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    const qsizetype ponto = caminho.lastIndexOf(QLatin1Char('.'));
    return (ponto > barra ? caminho.left(ponto) : caminho) + extensao;
}

// "LIN000", "LIN001" …
QString naoFiscalChaveLinha(int i)
{
    return QStringLiteral("LIN") + naofiscal::ZeroEsquerda(i, 3);
}

}  // namespace

// --- line formatting ------------------------------------------------------------------------------------

namespace naofiscal {

// Cuts first and pads after, so for a positive N the result has exactly N characters, as the fixed
// print columns need. A zero or negative N gives an empty text.
QString AlinhaEsquerda(const QString& Texto, int N)
{
    return Texto.left(qMax(0, N)).leftJustified(N, QLatin1Char(' '));
}

// The cut keeps the leading characters even though the padding goes on the left: "abcdef" at 4
// gives "abcd", "ab" at 4 gives two fill characters and then "ab".
QString AlinhaDireita(const QString& Texto, int N, QChar Preenche)
{
    return Texto.left(qMax(0, N)).rightJustified(N, Preenche);
}

// An odd blank goes to the right: "abc" at 8 has five blanks to share, two before the text, and
// leftJustified fills in the other three.
QString Centraliza(const QString& Texto, int N)
{
    const QString t = Texto.left(qMax(0, N));
    return (QString((N - t.size()) / 2, QLatin1Char(' ')) + t).leftJustified(N, QLatin1Char(' '));
}

// The sign takes one of the D places: -5 at 3 digits gives "-05", 5 gives "005". A longer number
// is not cut, so 1000 at 3 digits stays "1000" and section names built from it stay distinct.
QString ZeroEsquerda(qint64 Numero, int D)
{
    const QString digitos = QString::number(Numero < 0 ? -Numero : Numero).rightJustified(D - (Numero < 0 ? 1 : 0),
                                                                                          QLatin1Char('0'));
    return Numero < 0 ? QLatin1Char('-') + digitos : digitos;
}

// Stretches the text to N columns by turning its "|" marks into runs of blanks. For "A|B|C" at 10,
// the text has 5 characters and 2 marks, so there are 10 - 5 + 2 = 7 blanks: 3 for the first mark
// and 4 for the second. A text without a mark is only aligned to the left.
QString Justifica(const QString& Texto, int N)
{
    QString t = Texto.left(qMax(0, N));
    if (!t.contains(QLatin1Char('|')))
        return AlinhaEsquerda(t, N);
    // Outer blanks are given back to the marks, which keeps the total at N. Trimming cannot remove
    // a "|", so the count below is at least 1 and the division by it holds.
    t = t.trimmed();
    const qsizetype b = t.count(QLatin1Char('|'));
    const qsizetype brancos = N - t.size() + b;
    const qsizetype cada = brancos / b;
    const qsizetype resto = brancos - b * cada;
    QString r;
    r.reserve(N);
    qsizetype barra = 0;
    for (const QChar c : t) {
        if (c != QLatin1Char('|')) {
            r += c;
            continue;
        }
        // The last `resto` runs take the blank left over.
        r += QString(cada + (barra >= b - resto ? 1 : 0), QLatin1Char(' '));
        ++barra;
    }
    return r;
}

// Breaks the text into pieces of about N characters, each ended by a LF, the last one too:
// "abcdef" at 4 gives "abcd" and "ef". An LF already in the text ends its piece early. An empty
// text still gives one line, so sending it feeds the paper.
QString QuebraLinhas(const QString& Texto, int N)
{
    // A width below 1 would never move on.
    N = qMax(1, N);
    QString t = Texto;
    // With CR LF reduced to LF, the CR neither takes up a column nor gets separated from its LF by
    // a cut.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (t.isEmpty())
        return QStringLiteral("\n");
    QString r;
    r.reserve(t.size() + t.size() / N + 1);
    qsizetype i = 0;
    while (i < t.size()) {
        qsizetype corte = i + N;
        // Only a cut with text after it is looked at, which also keeps the index inside the text.
        // A moved cut makes the piece up to two characters longer than N: "abc<b>" at 4 has "<"
        // just before the cut, so the cut goes from 4 to 6 and the tag stays whole.
        if (corte < t.size()) {
            // A tag is not split: "<" or "</" right before the cut takes the next two characters along.
            if (t.at(corte - 1) == QLatin1Char('<') ||
                (corte - i >= 2 && t.at(corte - 2) == QLatin1Char('<') && t.at(corte - 1) == QLatin1Char('/')))
                corte += 2;
        }
        // The two extra characters may pass the end: "abc<b" at 4 moves the cut to 6, while the
        // text has 5 characters.
        corte = qMin(corte, t.size());
        // The search starts at the current piece, so two LFs in a row give an empty line between
        // them. An LF exactly at the cut is not taken here; the step at the end of the loop skips
        // it.
        const qsizetype lf = t.indexOf(QLatin1Char('\n'), i);
        if (lf >= 0 && lf < corte) {
            r += QStringView(t).mid(i, lf - i);
            r += QLatin1Char('\n');
            i = lf + 1;
            continue;
        }
        r += QStringView(t).mid(i, corte - i);
        r += QLatin1Char('\n');
        i = corte;
        // A LF right at the cut ends this piece, not an empty one after it.
        if (i < t.size() && t.at(i) == QLatin1Char('\n'))
            ++i;
    }
    return r;
}

QString Linha(int N, QChar Caractere)
{
    return QString(qMax(0, N), Caractere);
}

// Ties go to the even neighbour: at 2 places 0.125 gives 0.12 and 0.375 gives 0.38.
plat::Decimal Arredonda(const plat::Decimal& Valor, int D)
{
    return Valor.arredondado(D, plat::Decimal::Arredondamento::MeioParaPar);
}

// Writes the bytes of a printer command in a form the state file can hold and a person can edit:
// ESC "@" becomes "#27,#64". The cast to quint8 keeps bytes above 127 positive, so 0x96 is written
// "#150". TextoParaCodigos reads the same form back.
QString CodigosParaTexto(const QByteArray& Bytes)
{
    QStringList itens;
    for (const char c : Bytes)
        itens << QLatin1Char('#') + QString::number(quint8(c));
    return itens.join(QLatin1Char(','));
}

// Reverse of CodigosParaTexto, which also takes plain text between the commas: "#27,w" gives ESC
// and the letter w. An item counts as a code only when "#" is its first character and a number
// follows; otherwise it is sent as it stands, blanks included. A literal comma has to be written
// "#44", because commas separate the items. Only the low byte of a code is kept.
QByteArray TextoParaCodigos(const QString& Texto)
{
    QByteArray r;
    const QString t = Texto.trimmed();
    if (t.isEmpty())
        return r;
    for (const QString& item : t.split(QLatin1Char(','))) {
        bool ok = false;
        const int codigo = item.startsWith(QLatin1Char('#')) ? item.mid(1).toInt(&ok) : 0;
        if (ok)
            r += char(codigo & 0xFF);
        else
            r += plat::TextoParaAnsi(item);
    }
    return r;
}

}  // namespace naofiscal

// --- construction --------------------------------------------------------------------------------------

TVOZaECFNaoFiscal::TVOZaECFNaoFiscal(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fsIE = QStringLiteral("012.345.678.90");
    fsCNPJ = QStringLiteral("01.234.567/0001-22");
    fsPAF = QStringLiteral("ZEDiVuririz");
    fsIM = QStringLiteral("1234-0");
    fsCRO = 1;
    fpModeloStr = QStringLiteral("NaoFiscal");
    // applicationFilePath needs a living QCoreApplication; a driver created before it gets an
    // empty name.
    fsEXEName = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Starting values for a state file that does not exist yet: GravaArqINI writes them when it
    // creates the file. Once a file exists, LeArqINI replaces both line lists with what the file
    // holds, even when that is nothing.
    fsCabecalho = {QStringLiteral("Nome da Empresa"), QStringLiteral("Nome da Rua , 1234  -  Bairro"),
                   QStringLiteral("Cidade  -  UF  -  99999-999"),
                   QStringLiteral("CNPJ: 01.234.567/0001-22    IE: 012.345.678.90")};
    fsCabecalhoItem = {QStringLiteral("ITEM   CODIGO             DESCRICAO"),
                       QStringLiteral(".             QTDxUNITARIO   Aliq    VALOR (R$)"),
                       naofiscal::Linha(fpColunas, QLatin1Char('-'))};
    fsMascaraItem = QStringLiteral(
        "III CCCCCCCCCCCCC DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD QQQQQQQQ UUxVVVVVVVVV AAAAAAA TTTTTTTTTTT");
    fsVERAO = false;
    fsDia = plat::Agora();
    // These four commands serve as the defaults LeArqINI uses for keys the file lacks, so they
    // have to be set before the first activation.
    fsCmdImpCondensado = QByteArray(1, '\x0F');
    fsCmdImpExpandidoUmaLinha = QByteArray(1, '\x0E');
    fsCmdImpFimExpandido = QByteArray(1, '\x14');
    fsCmdImpZera = QByteArrayLiteral("\x1B@");
    fsItensCount = 0;
    fpArredondaItemMFD = true;
    // Taken last, so that a restore before any other snapshot gives back the constructed state.
    GuardaVariaveis();
}

TVOZaECFNaoFiscal::~TVOZaECFNaoFiscal()
{
    // An exception leaving a destructor would end the program, so whatever closing throws stops
    // here. The state is not written at this point: it reaches the file only through GravaArqINI
    // or SalvaArqINI.
    try {
        Desativar();
    } catch (...) {
        // the port's own close; nothing is left to save
    }
}

// --- the files' names -------------------------------------------------------------------------------------

QString TVOZaECFNaoFiscal::GetNomeArqINI() const
{
    // Three sources in order: the name set by the caller, the name the last activation settled on,
    // and last a name built from the printer number, "VOZaECF001.INI" when there is none. Ativar
    // works out its own name by the same pattern, but takes the number from the device's Tag.
    if (!fsNomeArqINI.isEmpty())
        return fsNomeArqINI;
    if (!fsArqINI.isEmpty())
        return fsArqINI;
    return plat::PastaPrograma() + QStringLiteral("VOZaECF") +
           (fsNumECF.isEmpty() ? QStringLiteral("001") : fsNumECF) + QStringLiteral(".INI");
}

void TVOZaECFNaoFiscal::SetNomeArqINI(const QString& AValue)
{
    // An activation in progress keeps the state file and the lock it already holds; the new name
    // takes effect there with the next Ativar. GetNomeArqINI, and NomeArqBuffer with it, answer
    // with the new name at once. LeArqINI reads the commands below only while they are empty, so
    // without clearing them the old file's commands would carry over.
    fsNomeArqINI = AValue;
    // Read again from the new file at the next activation.
    fsGavetaCmd.clear();
    fsCortaPapelCompletoCmd.clear();
    fsCortaPapelParcialCmd.clear();
    fsNumSerie.clear();
    fsNumECF.clear();
}

QString TVOZaECFNaoFiscal::NomeArqBuffer() const
{
    // The buffer lives beside the state file under the same name: "VOZaECF001.INI" goes with
    // "VOZaECF001.BUF".
    return naoFiscalTrocaExtensao(GetNomeArqINI(), QStringLiteral(".BUF"));
}

// --- activation ---------------------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::Ativar()
{
    if (fpAtivo)
        return;
    // The base class is activated first, so from here on any failure has to pass through Desativar
    // in the catch below.
    TVOZaECFClass::Ativar();
    try {
        // LeArqINI takes the printer number from the file only when it is empty here. With a name
        // set by the caller the file decides; with the default name the device's Tag has already
        // filled it in.
        fsNumSerie.clear();
        fsNumECF.clear();
        fsCRO = 1;
        fpIdentificaConsumidorRodape = true;
        if (!fsNomeArqINI.isEmpty()) {
            fsArqINI = fsNomeArqINI;
        } else {
            // The Tag gives both the printer number and the file name, so drivers with different
            // Tags keep separate states: Tag 12 uses VOZaECF012.INI, and Tag 0 falls back to 001.
            fsNumECF = naofiscal::ZeroEsquerda(qMax(1, fpDevice->Tag), 3);
            fsArqINI = plat::PastaPrograma() + QStringLiteral("VOZaECF") + fsNumECF + QStringLiteral(".INI");
        }
        // One program per state file: a second one would count the same COOs and overwrite the
        // first one's totals. Taken before anything is read.
        const QString arqTrava = naoFiscalTrocaExtensao(fsArqINI, QStringLiteral(".LCK"));
        // The lock stays in a local until it is known to be held, and only then moves to the
        // member that Desativar releases. The two errors below tell a lock file that cannot be
        // opened from one held by another program.
        auto trava = std::make_unique<plat::TravaArquivo>(arqTrava, false);
        if (!trava->travada()) {
            if (trava->falhouAoAbrir())
                throw EVOZaECFErro(QStringLiteral("Erro ao abrir o arquivo: %1 (%2)")
                                       .arg(arqTrava, plat::TextoErrno(trava->erro())));
            throw EVOZaECFErro(QStringLiteral("Arquivo de estado do emulador em uso: ") + fsArqINI);
        }
        fsTrava = std::move(trava);
        // Throws when the legal notice is refused or the file is invalid; the catch below then
        // undoes the activation, lock included.
        LeArqINI();
        if (fpDevice->IsSerialPort())
            SerialPurge();
        if (!EmLinha(1))
            throw EVOZaECFErro(QStringLiteral("Impressora: ") + fpModeloStr + QStringLiteral(" não está pronta."));
        // Whatever an interrupted run left in the buffer file is loaded here. It is printed below,
        // after the initialisation command and with the condensed mode set. If that printing fails
        // the activation fails too, and the lines stay in the file for the next attempt.
        AbreArqBuffer();
        EnviaTexto(fsCmdImpZera + fsCmdImpCondensado);
        if (!fsBuffer.isEmpty())
            ImprimeBuffer();
    } catch (...) {
        Desativar();
        throw;
    }
}

void TVOZaECFNaoFiscal::Desativar()
{
    // The lock goes after the buffer and the state object, so another program cannot take over the
    // files while this one still holds them. With fsIni gone, ArqINI throws and RestauraVariaveis
    // works on memory alone. Members that are already empty are accepted, because Ativar also
    // calls this when it fails halfway.
    if (fsArqBuf) {
        fsArqBuf->close();
        fsArqBuf.reset();
    }
    fsIni.reset();
    fsTrava.reset();
    TVOZaECFClass::Desativar();
}

void TVOZaECFNaoFiscal::AvisoLegal()
{
    const QString texto =
        QStringLiteral("Este Emulador destina-se EXCLUSIVAMENTE para auxiliar no desenvolvimento de aplicativos "
                       "para as impressoras fiscais. \r\n\r\n"
                       "Usar o emulador para fins comerciais sem a devida impressão do Cupom Fiscal ou Nota Fiscal "
                       "pode caracterizar crime de Sonegação Fiscal.\r\n\r\n"
                       "Continua com o uso do Emulador ?");
    // Any answer other than yes, cancel included, raises the error. LeArqINI calls this, so a
    // refusal stops the activation.
    if (plat::PerguntarSimNaoCancelar(QStringLiteral("Atenção"), texto, plat::Icone::Aviso) != plat::Resposta::Sim)
        throw EVOZaECFErro(QStringLiteral("Uso indevido do emulador"));
}

// --- the snapshot -------------------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::GuardaVariaveis()
{
    // Copies the state by value, lists included, so later changes to a receipt do not reach the
    // snapshot. A field added here needs its pair in RestauraVariaveis, or a failed operation
    // would leave it changed. The print buffer, fsCRO and fsOperador are not part of the snapshot.
    fswVERAO = fsVERAO;
    fswDia = fsDia;
    fswESTADO = fpEstado;
    fswReducoesZ = fsReducoesZ;
    fswLeiturasX = fsLeiturasX;
    fswCuponsCancelados = fsCuponsCancelados;
    fswCuponsCanceladosTotal = fsCuponsCanceladosTotal;
    fswCOOInicial = fsCOOInicial;
    fswCOOFinal = fsCOOFinal;
    fswNumCupom = fsNumCupom;
    fswNumGNF = fsNumGNF;
    fswNumGRG = fsNumGRG;
    fswNumCDC = fsNumCDC;
    fswNumCER = fsNumCER;
    fswGrandeTotal = fsGrandeTotal;
    fswVendaBruta = fsVendaBruta;
    fswNumCCF = fsNumCCF;
    fswSubTotal = fsSubTotal;
    fswTotalPago = fsTotalPago;
    fswAliquotas = fsAliquotas;
    fswFormasPagamento = fsFormasPagamento;
    fswComprovantesNaoFiscais = fsComprovantesNaoFiscais;
    fswItensCupom = fsItensCupom;
    fswPagamentosCupom = fsPagamentosCupom;
    fswCNFCupom = fsCNFCupom;
}

void TVOZaECFNaoFiscal::RestauraVariaveis()
{
    // The snapshot is copied and not moved, so it can serve for another restore.
    fsVERAO = fswVERAO;
    fsDia = fswDia;
    fpEstado = fswESTADO;
    fsReducoesZ = fswReducoesZ;
    fsLeiturasX = fswLeiturasX;
    fsCuponsCancelados = fswCuponsCancelados;
    fsCuponsCanceladosTotal = fswCuponsCanceladosTotal;
    fsCOOInicial = fswCOOInicial;
    fsCOOFinal = fswCOOFinal;
    fsNumCupom = fswNumCupom;
    fsNumGNF = fswNumGNF;
    fsNumGRG = fswNumGRG;
    fsNumCDC = fswNumCDC;
    fsNumCER = fswNumCER;
    fsGrandeTotal = fswGrandeTotal;
    fsVendaBruta = fswVendaBruta;
    fsNumCCF = fswNumCCF;
    fsSubTotal = fswSubTotal;
    fsTotalPago = fswTotalPago;
    fsAliquotas = fswAliquotas;
    fsFormasPagamento = fswFormasPagamento;
    fsComprovantesNaoFiscais = fswComprovantesNaoFiscais;
    fsItensCupom = fswItensCupom;
    fsPagamentosCupom = fswPagamentosCupom;
    fsCNFCupom = fswCNFCupom;
    // Without an open state object, before an activation or after Desativar, there is only memory
    // to restore.
    if (!fsIni)
        return;
    // The file may already hold the change that failed (a save that went through before the
    // printer stopped): the restored state is written over it, every item section included, and
    // the buffer emptied, so the next activation neither resumes nor reprints a document that did
    // not happen. The failure that brought us here is the one the caller reports.
    fsItensCount = -1;
    // Two separate try blocks: a buffer that cannot be emptied must not keep the restored state
    // from being written. Neither failure leaves this method, since it would replace the error
    // that led to the restore.
    try {
        ZeraBuffer();
    } catch (const std::exception& e) {
        GravaLog("NaoFiscal: o buffer de impressão não foi esvaziado: " + QByteArray(e.what()));
    }
    try {
        GravaArqINI();
    } catch (const std::exception& e) {
        GravaLog("NaoFiscal: o estado restaurado não foi gravado: " + QByteArray(e.what()));
    }
}

// --- the print buffer -----------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::AbreArqBuffer()
{
    const QString caminho = NomeArqBuffer();
    auto arquivo = std::make_unique<QFile>(caminho);
    fsBuffer.clear();
    // An existing file is opened with its lines kept, as they may still have to be printed. A
    // missing one is created with NewOnly, so a file that appears between the check and the open
    // makes the open fail instead of being taken for an empty one.
    if (arquivo->exists()) {
        if (!arquivo->open(QIODevice::ReadWrite))
            throw EVOZaECFErro(QStringLiteral("Erro ao abrir o arquivo: %1 (%2)").arg(caminho, arquivo->errorString()));
        // The last CR LF is removed before splitting, or the split would add an empty line at the
        // end: "a", CR LF, "b", CR LF has to give two lines, not three.
        QString texto = plat::AnsiParaTexto(arquivo->readAll());
        // Lines end with CR LF; a lone LF inside a line is part of it.
        if (texto.endsWith(QLatin1String("\r\n")))
            texto.chop(2);
        if (!texto.isEmpty())
            fsBuffer = texto.split(QLatin1String("\r\n"));
        if (!arquivo->seek(arquivo->size())) {
            arquivo->close();
            throw EVOZaECFErro(QStringLiteral("Erro ao posicionar em EOF no arquivo: ") + caminho);
        }
    } else if (!arquivo->open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
        throw EVOZaECFErro(QStringLiteral("Erro ao criar o arquivo: %1 (%2)").arg(caminho, arquivo->errorString()));
    }
    // The member is set only once the file is open and positioned, so a non-null fsArqBuf is ready
    // for writing.
    fsArqBuf = std::move(arquivo);
}

void TVOZaECFNaoFiscal::GravaArqBuffer()
{
    if (!fsArqBuf)
        return;
    // The lines are written in the form AbreArqBuffer reads: ANSI text, each line ended by CR LF.
    QByteArray dados;
    for (const QString& linha : std::as_const(fsBuffer))
        dados += plat::TextoParaAnsi(linha) + "\r\n";
    // The whole buffer, whatever the file held: it stands for this document part alone.
    const bool ok = fsArqBuf->resize(0) && fsArqBuf->seek(0) && fsArqBuf->write(dados) == dados.size() &&
                    fsArqBuf->flush() && plat::SincronizarDescritor(fsArqBuf->handle());
    // The chain stops at the first step that fails. The flush only hands the data to the system;
    // the synchronisation after it is what lets the lines survive a power cut, which is the reason
    // for having a buffer file.
    if (!ok)
        throw EVOZaECFErro(
            QStringLiteral("Erro ao gravar o arquivo: %1 (%2)").arg(fsArqBuf->fileName(), fsArqBuf->errorString()));
}

void TVOZaECFNaoFiscal::ZeraBuffer()
{
    // Memory is emptied even when no file is open.
    fsBuffer.clear();
    if (!fsArqBuf)
        return;
    const bool ok = fsArqBuf->resize(0) && fsArqBuf->seek(0) && plat::SincronizarDescritor(fsArqBuf->handle());
    if (!ok)
        throw EVOZaECFErro(
            QStringLiteral("Erro ao gravar o arquivo: %1 (%2)").arg(fsArqBuf->fileName(), fsArqBuf->errorString()));
}

void TVOZaECFNaoFiscal::ImprimeBuffer()
{
    // The buffer is emptied only after the last line went out. If printing throws, the lines stay
    // in memory and whatever GravaArqBuffer stored stays in the file, where the next activation
    // finds it.
    ImprimeLinhas(fsBuffer);
    ZeraBuffer();
}

// --- the print path ------------------------------------------------------------------------------------

QString TVOZaECFNaoFiscal::TextoComando(const QByteArray& Comando)
{
    return plat::AnsiParaTexto(Comando);
}

void TVOZaECFNaoFiscal::EnviaTexto(const QString& Texto)
{
    EnviaTexto(plat::TextoParaAnsi(Texto));
}

void TVOZaECFNaoFiscal::EnviaTexto(const QByteArray& Texto)
{
    // The previous value is put back instead of false because ImprimeLinhas holds the flag over a
    // whole run of lines, and a plain false would drop it after the first one. The guard does this
    // when an exception leaves as well.
    const bool anterior = fsAguardandoResposta;
    SetAguardandoResposta(true);
    const auto volta = qScopeGuard([&] { SetAguardandoResposta(anterior); });
    fpDevice->EnviaString(Texto);
    // The printer answers nothing: ready again is all it tells. A printer that stays off line is
    // waited for no longer than the reply time-out.
    const QDateTime limite = plat::Agora().addSecs(qMax(1, TimeOut()));
    // Waits first and asks after, giving the printer time to take the text. Readiness is tested
    // before the deadline, so a printer that comes back on the last turn still counts as ready. A
    // time-out of 0 is treated as one second.
    for (;;) {
        plat::Esperar(fsIntervaloAposComando);
        if (EmLinha(1))
            return;
        if (plat::Agora() >= limite)
            throw EVOZaECFErro(QStringLiteral("Impressora: ") + fpModeloStr + QStringLiteral(" não está pronta."));
    }
}

void TVOZaECFNaoFiscal::ImprimeLinhas(const QStringList& Linhas)
{
    // The flag covers the whole run, while EnviaTexto waits for the printer after each line. When
    // one line fails the rest are not sent.
    SetAguardandoResposta(true);
    const auto volta = qScopeGuard([&] { SetAguardandoResposta(false); });
    for (const QString& linha : Linhas)
        EnviaTexto(linha + QStringLiteral("\r\n"));
}

int TVOZaECFNaoFiscal::ColunasExpandido() const
{
    // Without an expanded command the text comes out at normal width, so it can use the full line.
    if (fsCmdImpExpandidoUmaLinha.isEmpty())
        return fpColunas;
    // Half the columns, halves to the even neighbour (47 and 49 both give 24).
    const int metade = fpColunas / 2;
    // Only odd column counts are adjusted: 47 halves to 23, which is odd, and becomes 24, while 46
    // gives 23 and keeps it.
    return (fpColunas % 2 != 0 && metade % 2 != 0) ? metade + 1 : metade;
}

QByteArray TVOZaECFNaoFiscal::EnviaComando_ECF(const QByteArray& cmd)
{
    // The bytes become text for the wrapping and then go back to ANSI. As the printer sends no
    // reply, the caller gets the text as it was sent. It is recorded as the command sent only
    // after EnviaTexto has seen the printer ready again.
    const QByteArray texto = plat::TextoParaAnsi(naofiscal::QuebraLinhas(plat::AnsiParaTexto(cmd), fpColunas));
    EnviaTexto(texto);
    fpComandoEnviado = texto;
    return texto;
}

// --- the state file ------------------------------------------------------------------------------------

TVOZaECFArquivoIni& TVOZaECFNaoFiscal::ArqINI()
{
    // The state object exists from LeArqINI until Desativar; outside that span the caller gets an
    // error instead of a null reference.
    if (!fsIni)
        throw EVOZaECFNaoInicializado(QStringLiteral("Componente VOZaECF não está Ativo"));
    return *fsIni;
}

QString TVOZaECFNaoFiscal::SecaoItem(int Indice)
{
    // Three digits here and two in SecaoLista, as in Item_Cupom000 and Aliquota00. Reading and
    // writing both build their names through these two functions; another width would leave the
    // sections of existing files unread.
    return QStringLiteral("Item_Cupom") + naofiscal::ZeroEsquerda(Indice, 3);
}

QString TVOZaECFNaoFiscal::SecaoLista(const QString& Prefixo, int Indice)
{
    return Prefixo + naofiscal::ZeroEsquerda(Indice, 2);
}

void TVOZaECFNaoFiscal::GravaItemINI(int Indice)
{
    TVOZaECFArquivoIni& ini = ArqINI();
    // at() throws for an index outside the receipt, and a negative one turns into a huge unsigned
    // value and is refused the same way.
    const TVOZaECFNaoFiscalItemCupom& item = fsItensCupom.at(std::size_t(Indice));
    const QString secao = SecaoItem(Indice);
    ini.WriteString(secao, QStringLiteral("Descricao"), item.fsDescricao);
    ini.WriteString(secao, QStringLiteral("Codigo"), item.fsCodigo);
    ini.WriteDecimal(secao, QStringLiteral("Qtd"), item.fsQtd);
    ini.WriteDecimal(secao, QStringLiteral("ValorUnit"), item.fsValorUnit);
    ini.WriteInteger(secao, QStringLiteral("PosAliq"), item.fsPosAliq);
    ini.WriteDecimal(secao, QStringLiteral("BaseICMS"), item.fsBaseICMS);
    ini.WriteDecimal(secao, QStringLiteral("Desconto"), item.fsDesconto);
}

void TVOZaECFNaoFiscal::SalvaArqINI()
{
    // Saves the state object as it stands, without setting the whole state again as GravaArqINI
    // does.
    ArqINI().Gravar();
}

namespace {

// Writes section Prefixo + n for each of the `quantos` elements, then erases the sections after the
// last while they exist: the first number missing ends the erasing.
template <class Escreve>
void naoFiscalGravaLista(TVOZaECFArquivoIni& ini, int quantos, const std::function<QString(int)>& secao,
                         Escreve escreve)
{
    // With 3 elements and sections 0 to 4 in the file, it writes 0 to 2, erases 3 and 4, and stops
    // at 5. LeArqINI reads until the first missing section, so leftovers would come back as extra
    // elements. An empty list erases all the consecutive sections from 0 on.
    for (int n = 0;; ++n) {
        if (n < quantos) {
            escreve(n, secao(n));
            continue;
        }
        const QString s = secao(n);
        if (!ini.SectionExists(s))
            break;
        ini.EraseSection(s);
    }
}

}  // namespace

void TVOZaECFNaoFiscal::GravaArqINI()
{
    TVOZaECFArquivoIni& ini = ArqINI();
    // A file removed while the driver runs is made again whole, the cliché and commands included.
    const bool existia = QFileInfo::exists(ini.Arquivo());
    // Read before it is written back, so a notice switched off in the file stays off; a file
    // without the key gets SIM.
    const QString aviso = ini.ReadString(naoFiscalVariaveis, QStringLiteral("Aviso_Legal"), QStringLiteral("SIM"));
    const QString& v = naoFiscalVariaveis;
    ini.WriteInteger(v, QStringLiteral("Estado"), int(fpEstado));
    ini.WriteString(v, QStringLiteral("Aviso_Legal"), aviso);
    ini.WriteString(v, QStringLiteral("NumECF"), fsNumECF);
    ini.WriteString(v, QStringLiteral("IE"), fsIE);
    ini.WriteString(v, QStringLiteral("CNPJ"), fsCNPJ);
    ini.WriteString(v, QStringLiteral("PAF"), fsPAF);
    ini.WriteString(v, QStringLiteral("IM"), fsIM);
    ini.WriteString(v, QStringLiteral("NumSerie"), fsNumSerie);
    ini.WriteInteger(v, QStringLiteral("CRO"), fsCRO);
    ini.WriteInteger(v, QStringLiteral("NumCupom"), fsNumCupom);
    ini.WriteInteger(v, QStringLiteral("NumGNF"), fsNumGNF);
    ini.WriteInteger(v, QStringLiteral("NumGRG"), fsNumGRG);
    ini.WriteInteger(v, QStringLiteral("NumCDC"), fsNumCDC);
    ini.WriteInteger(v, QStringLiteral("NumCER"), fsNumCER);
    ini.WriteDecimal(v, QStringLiteral("GrandeTotal"), fsGrandeTotal);
    ini.WriteDecimal(v, QStringLiteral("VendaBruta"), fsVendaBruta);
    ini.WriteInteger(v, QStringLiteral("NumCCF"), fsNumCCF);
    ini.WriteDate(v, QStringLiteral("DiaMovimento"), fsDia.date());
    ini.WriteBool(v, QStringLiteral("HorarioVerao"), fsVERAO);
    ini.WriteInteger(v, QStringLiteral("ReducoesZ"), fsReducoesZ);
    ini.WriteInteger(v, QStringLiteral("LeiturasX"), fsLeiturasX);
    ini.WriteInteger(v, QStringLiteral("COOInicial"), fsCOOInicial);
    ini.WriteInteger(v, QStringLiteral("COOFinal"), fsCOOFinal);
    // The subtotal and the amount paid are rounded to cents for the file only; the values in
    // memory keep their places.
    ini.WriteDecimal(v, QStringLiteral("SubTotal"), naofiscal::Arredonda(fsSubTotal, 2));
    ini.WriteDecimal(v, QStringLiteral("TotalPago"), naofiscal::Arredonda(fsTotalPago, 2));
    ini.WriteInteger(v, QStringLiteral("CuponsCancelados"), fsCuponsCancelados);
    ini.WriteDecimal(v, QStringLiteral("CuponsCanceladosTotal"), fsCuponsCanceladosTotal);
    ini.WriteString(v, QStringLiteral("Operador"), fsOperador);

    // The header, the item layout and the printer commands are written only when the file did not
    // exist. In an existing file they belong to whoever edited it, and a save leaves them alone.
    if (!existia) {
        // Erased first so that a shorter header does not leave old LINnnn keys behind, which the
        // reader would take as more lines.
        ini.EraseSection(naoFiscalCabecalho);
        for (int i = 0; i < fsCabecalho.size(); ++i)
            ini.WriteString(naoFiscalCabecalho, naoFiscalChaveLinha(i), fsCabecalho.at(i));
        ini.EraseSection(naoFiscalCabecalhoItem);
        for (int i = 0; i < fsCabecalhoItem.size(); ++i)
            ini.WriteString(naoFiscalCabecalhoItem, naoFiscalChaveLinha(i), fsCabecalhoItem.at(i));
        ini.WriteString(naoFiscalCabecalhoItem, QStringLiteral("MascaraItem"), fsMascaraItem);
        const QString& p = naoFiscalImpressora;
        ini.WriteInteger(p, QStringLiteral("Colunas"), fpColunas);
        ini.WriteString(p, QStringLiteral("Comando_Abrir_Gaveta"), naofiscal::CodigosParaTexto(fsGavetaCmd));
        ini.WriteString(p, QStringLiteral("Comando_Corta_Papel_Completo"),
                        naofiscal::CodigosParaTexto(fsCortaPapelCompletoCmd));
        ini.WriteString(p, QStringLiteral("Comando_Corta_Papel_Parcial"),
                        naofiscal::CodigosParaTexto(fsCortaPapelParcialCmd));
        ini.WriteString(p, QStringLiteral("Comando_Incializacao"), naofiscal::CodigosParaTexto(fsCmdImpZera));
        ini.WriteString(p, QStringLiteral("Comando_Ativar_Condensado"), naofiscal::CodigosParaTexto(fsCmdImpCondensado));
        ini.WriteString(p, QStringLiteral("Comando_Expandido_uma_Linha"),
                        naofiscal::CodigosParaTexto(fsCmdImpExpandidoUmaLinha));
        ini.WriteString(p, QStringLiteral("Comando_Fim_Expandido"), naofiscal::CodigosParaTexto(fsCmdImpFimExpandido));
    }

    const int itens = int(fsItensCupom.size());
    // Items are written only when their number differs from what the file holds, which spares a
    // long receipt from being rewritten at each save. A change inside an item with the count
    // unchanged therefore needs GravaItemINI, or fsItensCount set to a value no size can equal,
    // such as the -1 in RestauraVariaveis.
    if (fsItensCount != itens)
        naoFiscalGravaLista(ini, itens, &TVOZaECFNaoFiscal::SecaoItem, [&](int n, const QString&) { GravaItemINI(n); });
    // Unlike the items, the payments and the lists after them are written on each call. PosFPG is
    // the position in fsFormasPagamento, not the form's index text, so reordering that list would
    // make stored payments point at another form.
    naoFiscalGravaLista(ini, int(fsPagamentosCupom.size()), [](int n) { return SecaoLista(naoFiscalPagamento, n); },
                        [&](int n, const QString& s) {
                            ini.WriteInteger(s, QStringLiteral("PosFPG"), fsPagamentosCupom[std::size_t(n)].fsPosFPG);
                            ini.WriteDecimal(s, QStringLiteral("ValorPago"),
                                             fsPagamentosCupom[std::size_t(n)].fsValorPago);
                        });
    naoFiscalGravaLista(ini, int(fsCNFCupom.size()), [](int n) { return SecaoLista(naoFiscalCNF, n); },
                        [&](int n, const QString& s) {
                            ini.WriteInteger(s, QStringLiteral("PosCNF"), fsCNFCupom[std::size_t(n)].fsPosCNF);
                            ini.WriteDecimal(s, QStringLiteral("Valor"), fsCNFCupom[std::size_t(n)].fsValor);
                        });
    naoFiscalGravaLista(ini, int(fsFormasPagamento.size()), [](int n) { return SecaoLista(naoFiscalFormaPagamento, n); },
                        [&](int n, const QString& s) {
                            const auto& f = fsFormasPagamento[std::size_t(n)];
                            ini.WriteString(s, QStringLiteral("Indice"), f.fsIndice);
                            ini.WriteString(s, QStringLiteral("Descricao"), f.fsDescricao);
                            ini.WriteDecimal(s, QStringLiteral("TotalDia"), f.fsTotalDia);
                        });
    naoFiscalGravaLista(ini, int(fsComprovantesNaoFiscais.size()),
                        [](int n) { return SecaoLista(naoFiscalComprovante, n); }, [&](int n, const QString& s) {
                            const auto& c = fsComprovantesNaoFiscais[std::size_t(n)];
                            ini.WriteString(s, QStringLiteral("Indice"), c.fsIndice);
                            ini.WriteString(s, QStringLiteral("Descricao"), c.fsDescricao);
                            ini.WriteDecimal(s, QStringLiteral("TotalDia"), c.fsTotalDia);
                        });
    naoFiscalGravaLista(ini, int(fsAliquotas.size()), [](int n) { return SecaoLista(naoFiscalAliquota, n); },
                        [&](int n, const QString& s) {
                            const auto& a = fsAliquotas[std::size_t(n)];
                            ini.WriteString(s, QStringLiteral("Descricao"), a.fsDescricao);
                            ini.WriteDecimal(s, QStringLiteral("Aliquota"), a.fsAliquota);
                            ini.WriteBool(s, QStringLiteral("ISS"), a.fsISS);
                            ini.WriteDecimal(s, QStringLiteral("TotalDia"), a.fsTotalDia);
                        });
    ini.Gravar();
    // Updated only after the save went through; had Gravar thrown, the old count would stay and a
    // changed number of items would be written again next time.
    fsItensCount = itens;
}

QByteArray TVOZaECFNaoFiscal::ComandoINI(const QString& Chave, const QByteArray& Padrao)
{
    // A key the file lacks gives the usual ESC command; a key present and empty, no command.
    TVOZaECFArquivoIni& ini = ArqINI();
    if (!ini.ValueExists(naoFiscalImpressora, Chave))
        return Padrao;
    // The stored text has the "#27,#64" form that CodigosParaTexto writes.
    return naofiscal::TextoParaCodigos(ini.ReadString(naoFiscalImpressora, Chave, QString()));
}

void TVOZaECFNaoFiscal::LeArqINI()
{
    // Loads the state in two passes: the first checks the status and the positions that link
    // items, payments and non-fiscal entries to their tables, the second fills the members. A
    // refused file thus leaves the counters and lists in memory untouched. A file that does not
    // exist takes a path of its own, which asks for the legal notice, builds the basic tables and
    // writes the file at once.
    fsIni = std::make_unique<TVOZaECFArquivoIni>(fsArqINI);
    TVOZaECFArquivoIni& ini = *fsIni;
    ini.Carregar();
    if (!ini.Existe()) {
        // A new emulated printer.
        AvisoLegal();
        // The serial number has 21 characters: 8 of prefix, 12 of date and time, and a blank at
        // the end.
        fsNumSerie = QStringLiteral("VOZA01NF") + plat::Agora().toString(QStringLiteral("ddMMyyhhmmss")) +
                     QLatin1Char(' ');
        // Lists still held from a file deleted meanwhile start again, so the fixed rates keep
        // their positions 0 to 2; the counters carry on.
        fsAliquotas.clear();
        fsFormasPagamento.clear();
        fsComprovantesNaoFiscais.clear();
        for (const char* d : {"FF", "NN", "II"}) {
            TVOZaECFNaoFiscalAliquota a;
            a.fsDescricao = QString::fromLatin1(d);
            fsAliquotas.push_back(a);
        }
        fpAliquotas.reset();
        TVOZaECFNaoFiscalFormaPagamento dinheiro;
        dinheiro.fsIndice = QStringLiteral("01");
        dinheiro.fsDescricao = QStringLiteral("DINHEIRO");
        fsFormasPagamento.push_back(dinheiro);
        fpFormasPagamentos.reset();
        fpComprovantesNaoFiscais.reset();
        // Memory and file now agree, so there is nothing to read back and the method ends here.
        GravaArqINI();
        return;
    }

    const QString& v = naoFiscalVariaveis;
    // A value that would put the driver in a state it has no rules for, or make a receipt point at
    // a rate, form or type the file does not hold, refuses the file before anything is taken from it.
    const auto invalido = [&](const QString& secao, const QString& chave) {
        return EVOZaECFErro(QStringLiteral("Arquivo de estado inválido: %1 [%2] %3").arg(fsArqINI, secao, chave));
    };
    // The number of elements of a list in the file: sections until the end mark.
    const auto naoFiscalContaLista = [](const TVOZaECFArquivoIni& arq, const QString& prefixo, const QString& chave) {
        // The result is the number of the first section without the key: with Aliquota00 to
        // Aliquota02 present it is 3, and positions 0 to 2 are valid.
        int n = 0;
        while (arq.ReadString(SecaoLista(prefixo, n), chave, naoFiscalFim) != naoFiscalFim)
            ++n;
        return n;
    };
    {
        bool ok = false;
        // Read as text to tell a missing value from a real 0. A missing status passes, because the
        // second pass then keeps the one in memory; a number outside 0 to 9 is refused before the
        // cast to the enumeration.
        const int estado = ini.ReadString(v, QStringLiteral("Estado"), QString()).trimmed().toInt(&ok);
        if (ok && (estado < 0 || estado > 9))
            throw invalido(v, QStringLiteral("Estado"));
        const int aliquotas = naoFiscalContaLista(ini, naoFiscalAliquota, QStringLiteral("Descricao"));
        for (int n = 0; ini.ReadString(SecaoItem(n), QStringLiteral("Descricao"), naoFiscalFim) != naoFiscalFim; ++n) {
            // An item without the key counts as position 0, so it is still refused when the file
            // holds no rates at all.
            const int pos = ini.ReadInteger(SecaoItem(n), QStringLiteral("PosAliq"), 0);
            if (pos < 0 || pos >= aliquotas)
                throw invalido(SecaoItem(n), QStringLiteral("PosAliq"));
        }
        const int formas = naoFiscalContaLista(ini, naoFiscalFormaPagamento, QStringLiteral("Descricao"));
        for (int n = 0;; ++n) {
            const QString s = SecaoLista(naoFiscalPagamento, n);
            // A missing PosFPG reads as -1 and ends the list; other negative values are refused,
            // as is a position past the last form. The CNF entries below follow the same rule with
            // PosCNF.
            const int pos = ini.ReadInteger(s, QStringLiteral("PosFPG"), -1);
            if (pos == -1)
                break;
            if (pos < 0 || pos >= formas)
                throw invalido(s, QStringLiteral("PosFPG"));
        }
        const int tipos = naoFiscalContaLista(ini, naoFiscalComprovante, QStringLiteral("Descricao"));
        for (int n = 0;; ++n) {
            const QString s = SecaoLista(naoFiscalCNF, n);
            const int pos = ini.ReadInteger(s, QStringLiteral("PosCNF"), -1);
            if (pos == -1)
                break;
            if (pos < 0 || pos >= tipos)
                throw invalido(s, QStringLiteral("PosCNF"));
        }
    }

    // The notice is skipped only when the key is present with a value other than exactly SIM, and
    // the log then records that it was off.
    if (ini.ReadString(v, QStringLiteral("Aviso_Legal"), QStringLiteral("SIM")) == QLatin1String("SIM"))
        AvisoLegal();
    else
        GravaLog("NaoFiscal: aviso legal desligado no arquivo de estado " + plat::TextoParaAnsi(fsArqINI));

    // A number that Ativar took from the device's Tag wins over the one stored in the file.
    if (fsNumECF.isEmpty())
        fsNumECF = ini.ReadString(v, QStringLiteral("NumECF"), QString());
    // The present value is the default for most keys, so a file without one of them leaves that
    // field as it was instead of resetting it to zero or empty.
    fsIE = ini.ReadString(v, QStringLiteral("IE"), fsIE);
    fsCNPJ = ini.ReadString(v, QStringLiteral("CNPJ"), fsCNPJ);
    fsPAF = ini.ReadString(v, QStringLiteral("PAF"), fsPAF);
    fsIM = ini.ReadString(v, QStringLiteral("IM"), fsIM);
    fpEstado = TVOZaECFEstado(ini.ReadInteger(v, QStringLiteral("Estado"), int(fpEstado)));
    fsNumSerie = ini.ReadString(v, QStringLiteral("NumSerie"), QString());
    fsCRO = ini.ReadInteger(v, QStringLiteral("CRO"), fsCRO);
    fsNumCupom = ini.ReadInteger(v, QStringLiteral("NumCupom"), fsNumCupom);
    fsNumGNF = ini.ReadInteger(v, QStringLiteral("NumGNF"), fsNumGNF);
    fsNumGRG = ini.ReadInteger(v, QStringLiteral("NumGRG"), fsNumGRG);
    fsNumCDC = ini.ReadInteger(v, QStringLiteral("NumCDC"), fsNumCDC);
    fsNumCER = ini.ReadInteger(v, QStringLiteral("NumCER"), fsNumCER);
    fsGrandeTotal = ini.ReadDecimal(v, QStringLiteral("GrandeTotal"), fsGrandeTotal);
    fsVendaBruta = ini.ReadDecimal(v, QStringLiteral("VendaBruta"), fsVendaBruta);
    fsNumCCF = ini.ReadInteger(v, QStringLiteral("NumCCF"), fsNumCCF);
    // The day is kept without its time: read back it is midnight of that date.
    fsDia = QDateTime(ini.ReadDate(v, QStringLiteral("DiaMovimento"), fsDia.date()), QTime(0, 0));
    fsVERAO = ini.ReadBool(v, QStringLiteral("HorarioVerao"), fsVERAO);
    fsReducoesZ = ini.ReadInteger(v, QStringLiteral("ReducoesZ"), fsReducoesZ);
    fsLeiturasX = ini.ReadInteger(v, QStringLiteral("LeiturasX"), fsLeiturasX);
    fsCOOInicial = ini.ReadInteger(v, QStringLiteral("COOInicial"), fsCOOInicial);
    fsCOOFinal = ini.ReadInteger(v, QStringLiteral("COOFinal"), fsCOOFinal);
    fsSubTotal = ini.ReadDecimal(v, QStringLiteral("SubTotal"), fsSubTotal);
    fsTotalPago = ini.ReadDecimal(v, QStringLiteral("TotalPago"), fsTotalPago);
    fsCuponsCancelados = ini.ReadInteger(v, QStringLiteral("CuponsCancelados"), fsCuponsCancelados);
    fsCuponsCanceladosTotal = ini.ReadDecimal(v, QStringLiteral("CuponsCanceladosTotal"), fsCuponsCanceladosTotal);
    fsOperador = ini.ReadString(v, QStringLiteral("Operador"), fsOperador);

    // Reads LIN000, LIN001 and so on until the first missing key. An empty line is kept as part of
    // the header, but a gap in the numbering drops the lines after it.
    const auto leLinhas = [&](const QString& secao) {
        QStringList linhas;
        for (int i = 0;; ++i) {
            const QString l = ini.ReadString(secao, naoFiscalChaveLinha(i), naoFiscalFim);
            if (l == naoFiscalFim)
                break;
            linhas << l;
        }
        return linhas;
    };
    fsCabecalho = leLinhas(naoFiscalCabecalho);
    fsCabecalhoItem = leLinhas(naoFiscalCabecalhoItem);
    fsMascaraItem = ini.ReadString(naoFiscalCabecalhoItem, QStringLiteral("MascaraItem"), fsMascaraItem);

    const QString& p = naoFiscalImpressora;
    fpColunas = ini.ReadInteger(p, QStringLiteral("Colunas"), fpColunas);
    const auto comando = [&](const QString& chave, const QByteArray& padrao) { return ComandoINI(chave, padrao); };
    // These three are read only while empty, so a command already held wins over the file.
    // SetNomeArqINI empties them when the file changes.
    if (fsGavetaCmd.isEmpty())
        fsGavetaCmd = comando(QStringLiteral("Comando_Abrir_Gaveta"), QByteArrayLiteral("\x1Bv\x96"));
    if (fsCortaPapelCompletoCmd.isEmpty())
        fsCortaPapelCompletoCmd = comando(QStringLiteral("Comando_Corta_Papel_Completo"), QByteArrayLiteral("\x1Bw"));
    if (fsCortaPapelParcialCmd.isEmpty())
        fsCortaPapelParcialCmd = comando(QStringLiteral("Comando_Corta_Papel_Parcial"), QByteArrayLiteral("\x1Bm"));
    // Here the file wins, and the command in force is the fallback for a missing key.
    fsCmdImpZera = comando(QStringLiteral("Comando_Incializacao"), fsCmdImpZera);
    fsCmdImpCondensado = comando(QStringLiteral("Comando_Ativar_Condensado"), fsCmdImpCondensado);
    fsCmdImpExpandidoUmaLinha = comando(QStringLiteral("Comando_Expandido_uma_Linha"), fsCmdImpExpandidoUmaLinha);
    fsCmdImpFimExpandido = comando(QStringLiteral("Comando_Fim_Expandido"), fsCmdImpFimExpandido);

    fsItensCupom.clear();
    for (int n = 0;; ++n) {
        const QString s = SecaoItem(n);
        TVOZaECFNaoFiscalItemCupom item;
        // The default comes back only for a missing key, so an item stored with an empty
        // description is still read as an item.
        item.fsDescricao = ini.ReadString(s, QStringLiteral("Descricao"), naoFiscalFim);
        if (item.fsDescricao == naoFiscalFim)
            break;
        item.fsCodigo = ini.ReadString(s, QStringLiteral("Codigo"), QString());
        item.fsQtd = ini.ReadDecimal(s, QStringLiteral("Qtd"), plat::Decimal());
        item.fsValorUnit = ini.ReadDecimal(s, QStringLiteral("ValorUnit"), plat::Decimal());
        item.fsPosAliq = ini.ReadInteger(s, QStringLiteral("PosAliq"), 0);
        item.fsBaseICMS = ini.ReadDecimal(s, QStringLiteral("BaseICMS"), plat::Decimal());
        item.fsDesconto = ini.ReadDecimal(s, QStringLiteral("Desconto"), plat::Decimal());
        fsItensCupom.push_back(item);
    }
    // The file already holds exactly these items, so the next GravaArqINI can leave their sections
    // alone.
    fsItensCount = int(fsItensCupom.size());
    fsPagamentosCupom.clear();
    for (int n = 0;; ++n) {
        const QString s = SecaoLista(naoFiscalPagamento, n);
        TVOZaECFNaoFiscalPagamentoCupom pg;
        pg.fsPosFPG = ini.ReadInteger(s, QStringLiteral("PosFPG"), -1);
        if (pg.fsPosFPG == -1)
            break;
        pg.fsValorPago = ini.ReadDecimal(s, QStringLiteral("ValorPago"), plat::Decimal());
        fsPagamentosCupom.push_back(pg);
    }
    fsCNFCupom.clear();
    for (int n = 0;; ++n) {
        const QString s = SecaoLista(naoFiscalCNF, n);
        TVOZaECFNaoFiscalCNFCupom c;
        c.fsPosCNF = ini.ReadInteger(s, QStringLiteral("PosCNF"), -1);
        if (c.fsPosCNF == -1)
            break;
        c.fsValor = ini.ReadDecimal(s, QStringLiteral("Valor"), plat::Decimal());
        fsCNFCupom.push_back(c);
    }
    fsAliquotas.clear();
    for (int n = 0;; ++n) {
        const QString s = SecaoLista(naoFiscalAliquota, n);
        TVOZaECFNaoFiscalAliquota a;
        a.fsDescricao = ini.ReadString(s, QStringLiteral("Descricao"), naoFiscalFim);
        if (a.fsDescricao == naoFiscalFim)
            break;
        a.fsAliquota = ini.ReadDecimal(s, QStringLiteral("Aliquota"), plat::Decimal());
        a.fsISS = ini.ReadBool(s, QStringLiteral("ISS"), false);
        a.fsTotalDia = ini.ReadDecimal(s, QStringLiteral("TotalDia"), plat::Decimal());
        fsAliquotas.push_back(a);
    }
    // Serves the payment forms and the non-fiscal receipt types, whose elements share the three
    // fields used here. decltype(lista) is a reference, hence the decay before asking for the
    // element type.
    const auto leTabela = [&](const QString& prefixo, auto& lista) {
        lista.clear();
        for (int n = 0;; ++n) {
            const QString s = SecaoLista(prefixo, n);
            typename std::decay_t<decltype(lista)>::value_type e;
            e.fsDescricao = ini.ReadString(s, QStringLiteral("Descricao"), naoFiscalFim);
            if (e.fsDescricao == naoFiscalFim)
                break;
            e.fsIndice = ini.ReadString(s, QStringLiteral("Indice"), QString());
            e.fsTotalDia = ini.ReadDecimal(s, QStringLiteral("TotalDia"), plat::Decimal());
            lista.push_back(e);
        }
    };
    leTabela(naoFiscalFormaPagamento, fsFormasPagamento);
    leTabela(naoFiscalComprovante, fsComprovantesNaoFiscais);
    // The base class's lists were built from the tables held before this load; dropping them makes
    // the next use load them again from the new ones.
    fpAliquotas.reset();
    fpFormasPagamentos.reset();
    fpComprovantesNaoFiscais.reset();
}
