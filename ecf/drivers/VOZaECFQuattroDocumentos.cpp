// The Quattro driver's documents besides the fiscal receipt (the X reading and the Z reduction, the
// non-fiscal receipt, the managerial report and the linked receipt, the paper feed, the drawer), the
// two settings (summer time, rounding), the fiscal-memory readings printed or transferred over the
// line, and the cheque with its table of layouts per bank.
#include "VOZaECFQuattro.h"
#include "VOZaECFLeituraEmBlocos.h"

#include <VOZaErros.h>

#include <PastaPrograma.h>

#include <QFile>

#include <exception>

namespace quattro {
namespace {

// Zero-filled to the width; a longer number goes whole.
QByteArray preenchido(qint64 n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

QByteArray ddmmyy(const QDateTime& d)
{
    // The year goes with two digits. An invalid date gives an empty text, which would shorten the
    // command by six characters.
    return d.toString(QStringLiteral("ddMMyy")).toLatin1();
}

// The range test takes ASCII digits alone. QChar::isDigit would let in digits of other scripts,
// which toLatin1 cannot carry into the command.
bool soDigitos(const QString& t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A text of digits read as a number, zero-filled to the width: the caller's leading zeros do not
// count, and a longer number goes whole.
QByteArray comoNumero(const QString& digitos, int largura)
{
    QByteArray n = digitos.toLatin1();
    // One digit is left even for a text of zeros. At width 4, "000123" becomes "0123", and
    // "0012345" becomes "12345".
    while (n.size() > 1 && n.startsWith('0'))
        n.remove(0, 1);
    return n.rightJustified(largura, '0');
}

// A report's text safe for a frame, its line breaks kept for the line printer to split on.
QByteArray textoDoRelatorio(const QByteArray& Linha)
{
    QByteArray r = Linha;
    // Characters are replaced one for one, so the report's columns keep their place.
    for (char& c : r)
        if (c == '}')
            c = ')';
        else if (quint8(c) < 32 && c != '\n' && c != '\r')
            c = ' ';
    return r;
}

// The cheque layouts of the banks, used when there is no layout file: bank code (3) + the layout
// digits. Bank 356 has two; the first counts.
const char* const kModelosCheque[] = {
    "00108080607071005", "00308080707061005", "00408080707071005", "00808080607061005", "02108080706071005",
    "02208080607071005", "02408080607071005", "02708080707061005", "02908120607081005", "03108080706071005",
    "03208070607081005", "03308080608071005", "03408070607071005", "03608070707061005", "03708080706071005",
    "03808110707061005", "04108070708071005", "04808080606061005", "07008080707071005", "10408080708091005",
    "15110070607071005", "15308080608061005", "18408080707071005", "20108090706061005", "21408080808081005",
    "23008080805091005", "23108080706081005", "23308080707061005", "23709090706071005", "24408080607071005",
    "25808100607061005", "26708080808061005", "29108060706071005", "29408080607071005", "30808080607071005",
    "32008080707081005", "34108100808081005", "34708090607081005", "35108080606081005", "35308080606061005",
    "35608110506061005", "35609100605071005", "36608090607061005", "36908090607061005", "37008070707061005",
    "37208080706081005", "37608100808081005", "38908100807081005", "39208070807071005", "39408060707091005",
    "39908080707071005", "40909090706061005", "42008070706071005", "42208080707071005", "42408100706071005",
    "47208060707081005", "47908100607061005", "48708080607071005", "48908070707071005", "49908070707071005",
    "61108080707061005", "74514070706071005", "90005050505050505",
};

}  // namespace
}  // namespace quattro

using namespace quattro;

// --- X, Z, drawer and settings -------------------------------------------------------------------------

void TVOZaECFQuattro::LeituraX()
{
    fsAguardaImpressao = true;
    EnviaComando("13N", 45);
}

void TVOZaECFQuattro::ReducaoZ(const QDateTime& DataHora)
{
    fsAguardaImpressao = true;
    EnviaComando("14N", 50);
    // An invalid DataHora means that the caller wants the reduction without touching the clock. A
    // failure of the reduction itself has already left the method by exception.
    if (!DataHora.isValid())
        return;
    // The reduction is done: a clock the printer will not take does not undo it.
    try {
        EnviaComando("35" + DataHora.toString(QStringLiteral("HHmmssddMMyy")).toLatin1());
    } catch (const std::exception&) {
    }
}

void TVOZaECFQuattro::AbreGaveta()
{
    EnviaComando("21", 7);
}

void TVOZaECFQuattro::MudaHorarioVerao()
{
    // The opposite of what GetHorarioVerao reports is sent, so two calls in a row bring the
    // setting back.
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFQuattro::MudaHorarioVerao(bool EHorarioVerao)
{
    EnviaComando(EHorarioVerao ? "36S" : "36N", 3);
}

void TVOZaECFQuattro::MudaArredondamento(bool Arredondar)
{
    EnviaComando(Arredondar ? "5701S" : "5701N", 3);
    // The remembered setting is blanked and not given the new value. This happens after the send,
    // so a refused command leaves it as it was.
    fsArredonda = ' ';
}

// --- non-fiscal receipt ----------------------------------------------------------------------------------

void TVOZaECFQuattro::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    Q_UNUSED(CPF_CNPJ);
    Q_UNUSED(Nome);
    Q_UNUSED(Endereco);
    EnviaComando("19", 5);
}

void TVOZaECFQuattro::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    Q_UNUSED(Obs);
    // CodCNF is not padded here: the value follows it directly, so a code of another width would
    // displace the amount.
    EnviaComando("07" + CodCNF.toLatin1() + DigitosDe(Valor, 2, 12), 3);
}

void TVOZaECFQuattro::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                               const QByteArray& Observacao, bool ImprimeVinculado)
{
    // The same command as a receipt's payment.
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

void TVOZaECFQuattro::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(Observacao);
    Q_UNUSED(IndiceBMP);
    // Unlike FechaCupom, no footer rows are added: the observation is dropped.
    EnviaComando("12", 10);
    // EfetuaPagamentoNaoFiscal goes through EfetuaPagamento, which raises this flag. Left raised,
    // it would make GetEstado report a payment after the receipt is closed.
    fsFechando = false;
}

// --- managerial report, linked receipt, paper feed -------------------------------------------------------

void TVOZaECFQuattro::AbreRelatorioGerencial(int Indice)
{
    Q_UNUSED(Indice);
    fsAguardaImpressao = true;
    // The command of LeituraX with "S" in place of "N": the report starts with an X reading, and
    // its lines follow through LinhaRelatorioGerencial until FechaRelatorio.
    EnviaComando("13S", 50);
}

void TVOZaECFQuattro::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    ImprimeTextoEmLinhas(textoDoRelatorio(Linha), "080");
}

void TVOZaECFQuattro::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                         const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    Q_UNUSED(CodComprovanteNaoFiscal);
    Q_UNUSED(Valor);
    const QString coo = COO.trimmed();
    // Checked before the send, because comoNumero pads whatever it gets and would pass letters on
    // to the printer.
    if (!soDigitos(coo))
        throw EVOZaECFCMDInvalido(QStringLiteral("COO inválido: ") + COO);
    fsAguardaImpressao = true;
    EnviaComando("1900" + comoNumero(coo, 4) + CodFormaPagto.toLatin1(), 10);
}

void TVOZaECFQuattro::LinhaCupomVinculado(const QByteArray& Linha)
{
    // Both kinds of report take their text by the same command, so the cleaning and the splitting
    // into lines are shared.
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFQuattro::PulaLinhas(int NumLinhas)
{
    // Zero asks for the configured distance between receipts. The command has one digit for the
    // count, so 12 lines are sent as 9.
    const int linhas = NumLinhas == 0 ? LinhasEntreCupons() : NumLinhas;
    EnviaComando("089" + QByteArray::number(qBound(0, linhas, 9)));
}

// --- fiscal-memory readings ------------------------------------------------------------------------------

void TVOZaECFQuattro::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    Q_UNUSED(Simplificada);
    fsAguardaImpressao = true;
    // The time allowed grows with the range: reductions 10 to 50 get 40 + 20 = 60.
    EnviaComando("15" + preenchido(ReducaoInicial, 4) + preenchido(ReducaoFinal, 4), ReducaoFinal - ReducaoInicial + 20);
}

void TVOZaECFQuattro::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    Q_UNUSED(Simplificada);
    // The absolute value keeps the allowance from shrinking when the dates come in reverse order.
    // The dates themselves are sent as given.
    const int dias = int(qAbs(DataInicial.date().daysTo(DataFinal.date())));
    fsAguardaImpressao = true;
    EnviaComando("16" + ddmmyy(DataInicial) + ddmmyy(DataFinal), dias + 20);
}

void TVOZaECFQuattro::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                                 bool Simplificada)
{
    Q_UNUSED(Simplificada);
    // The command is that of the printed reading plus "|", which asks for the data over the line.
    // Nothing is printed, so fsAguardaImpressao is not set.
    LeituraSerial("15" + preenchido(ReducaoInicial, 4) + preenchido(ReducaoFinal, 4) + "|", Linhas);
}

void TVOZaECFQuattro::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                 QStringList& Linhas, bool Simplificada)
{
    Q_UNUSED(Simplificada);
    LeituraSerial("16" + ddmmyy(DataInicial) + ddmmyy(DataFinal) + "|", Linhas);
}

void TVOZaECFQuattro::LeituraXSerial(QStringList& Linhas)
{
    LeituraSerial("13|", Linhas);
}

void TVOZaECFQuattro::LeituraSerial(const QByteArray& Comando, QStringList& Linhas)
{
    // The block reader decides which commands to send, and this callback sends them. A time of
    // zero or less means that EnviaComando's own default applies. The log text is set anew for
    // every command.
    ecfblocos::LeituraEmBlocos(*this, Comando, Linhas, [this](const QByteArray& cmd, int lTimeOut) {
        fpComandoLOG = "LeituraSerial " + cmd;
        return lTimeOut > 0 ? EnviaComando(cmd, lTimeOut) : EnviaComando(cmd);
    });
}

// --- cheques -----------------------------------------------------------------------------------------------

void TVOZaECFQuattro::CarregaModelosCheque()
{
    // The name is cleared before the throw, so the next load falls back to the default location
    // and does not fail again on the same file. The copy in `nome` keeps it for the message.
    if (!fsArqFormato_ChequeTXT.isEmpty() && !QFile::exists(fsArqFormato_ChequeTXT)) {
        const QString nome = fsArqFormato_ChequeTXT;
        fsArqFormato_ChequeTXT.clear();
        throw EVOZaECFErro(QStringLiteral("Arquivo ") + nome + QStringLiteral(" não encontrado. ") +
                           QStringLiteral("Valores padrões serão utilizados."));
    }
    const QString arquivo = fsArqFormato_ChequeTXT.isEmpty() ? plat::PastaPrograma() + QStringLiteral("Formato_cheque.txt")
                                                            : fsArqFormato_ChequeTXT;
    fsModelosCheque.clear();
    QFile f(arquivo);
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        // Splitting on LF and dropping a final CR reads files with either kind of line ending.
        for (QByteArray linha : f.readAll().split('\n')) {
            if (linha.endsWith('\r'))
                linha.chop(1);
            fsModelosCheque << QString::fromLatin1(linha);
        }
        // The file's last line break ends its last row; it opens no other.
        if (fsModelosCheque.size() > 1 && fsModelosCheque.last().isEmpty())
            fsModelosCheque.removeLast();
        // A file that could be read replaces the built-in table as a whole; the two are not
        // merged, so a bank absent from the file has no layout.
        return;
    }
    for (const char* modelo : kModelosCheque)
        fsModelosCheque << QString::fromLatin1(modelo);
}

const QStringList& TVOZaECFQuattro::ModelosCheque()
{
    // Loaded on first use. The caller gets a reference to the live list, which the next
    // CarregaModelosCheque refills.
    if (fsModelosCheque.isEmpty())
        CarregaModelosCheque();
    return fsModelosCheque;
}

void TVOZaECFQuattro::SetArqFormato_ChequeTXT(const QString& Arquivo)
{
    fsArqFormato_ChequeTXT = Arquivo;
    // Loading at once brings the error for a missing file to whoever sets the name, not to the
    // first cheque.
    CarregaModelosCheque();
}

QString TVOZaECFQuattro::AchaModeloBanco(const QString& Banco)
{
    QString codigo = Banco.trimmed();
    // "1" becomes "001". A longer code is cut to three, which is why ImprimeCheque checks the size
    // before calling.
    codigo = codigo.size() < 3 ? codigo.rightJustified(3, QLatin1Char('0')) : codigo.left(3);
    for (const QString& linha : ModelosCheque()) {
        if (linha.left(3) != codigo)
            continue;
        QString digitos;
        // Rows from a file may have separators between the numbers: "001 08 08" gives "0808". The
        // first row of the bank wins.
        for (const QChar c : linha.mid(3))
            if (c.isDigit())
                digitos += c;
        return digitos;
    }
    return {};
}

void TVOZaECFQuattro::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                                    const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    // The amount goes without a sign: a negative one would print as its opposite.
    if (Valor.sinal() < 0)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor do cheque inválido: ") + Valor.paraTextoBrasil(2, true));
    // Called for its loading alone: a missing layout file then fails before any cheque field has
    // reached the printer.
    ModelosCheque();
    const QString numero = Banco.trimmed();
    // A bank that is empty or not a number is sent as "001"; "0341" becomes "341".
    const QByteArray banco = comoNumero(soDigitos(numero) ? numero : QStringLiteral("1"), 3);
    EnviaComando("5901" + TextoSeguroAnsi(Favorecido.left(65)));
    EnviaComando("5902" + TextoSeguroAnsi(Cidade.left(30)));
    EnviaComando("5903" + ddmmyy(Data));
    EnviaComando("5904" + DigitosDe(Valor, 2, 12));
    // The observation fills two fields of 60 characters. The second is sent even when empty.
    EnviaComando("5905" + TextoSeguroAnsi(Observacao.mid(0, 60)));
    EnviaComando("5906" + TextoSeguroAnsi(Observacao.mid(60, 60)));
    EnviaComando("5907Real");
    EnviaComando("5908Reais");
    // A number of more than three digits is no bank: its first three are another bank's layout.
    const QString modelo = banco.size() == 3 ? AchaModeloBanco(QString::fromLatin1(banco)) : QString();
    fsAguardaImpressao = true;
    // This command prints, so it must follow all the fields above. Without a layout for the bank,
    // it ends at the "S".
    EnviaComando("5909" + banco + "S" + modelo.toLatin1(), 30);
}

void TVOZaECFQuattro::CancelaImpressaoCheque()
{
    // No command is sent: the exception is how the operator gets the instruction, so callers must
    // expect it on every call.
    throw EVOZaECFErro(QStringLiteral("Impressora ") + fpModeloStr + QStringLiteral(" não possui comando para ") +
                       QStringLiteral("cancelar a impressão de cheques. ") + QStringLiteral("\r\n") +
                       QStringLiteral("Por favor desligue e ligue a impressora ou insira ") + QStringLiteral("um documento."));
}

bool TVOZaECFQuattro::GetChequePronto()
{
    // A fixed answer: the printer is not asked, so it does not prove that a cheque is in place.
    return true;
}
