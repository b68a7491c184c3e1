/*
 * Runs card, cheque and administrative operations through functions looked up by name in a
 * library. Inicializar has to succeed first: it checks the events, binds the functions and has
 * pending transactions examined. A payment goes through IniciaFuncaoDPOS, which calls the library
 * and turns its receipt and logs into the shared response, and then through
 * ProcessarRespostaPagamento, which queues and registers it. CNF and CNC lead to
 * FinalizaTransacaoDPOS, which confirms by card type. The documents noted there in
 * m_documentosProcessados let ConfirmarEReimprimirTransacoesPendentesDTEF skip a second
 * confirmation.
 */
#include "VOZaTEFDCliDTEF.h"

#include "VOZaTEFD.h"
#include "VOZaTEFDArquivo.h"
#include "VOZaTEFDRespCliDTEF.h"

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>

namespace {

using Lib = TVOZaTEFDBibliotecaDPOS;

QString dtefTextoDoErro(const std::exception& e)
{
    // The system's own errors carry their text as a QString, which is preferred to decoding
    // what().
    if (const auto* t = dynamic_cast<const EVOZaTEFDErro*>(&e))
        return t->mensagem();
    return QString::fromUtf8(e.what());
}

QByteArray dtefAnsi(const QString& s)
{
    return plat::TextoParaAnsi(s);
}

// The text up to the first zero byte, at most AMaximo bytes.
QByteArray dtefAteZero(const char* ABuffer, int AMaximo)
{
    // The limit stops the scan when the buffer holds no zero byte; callers pass the buffer size
    // less one.
    int n = 0;
    while (n < AMaximo && ABuffer[n] != '\0')
        ++n;
    return QByteArray(ABuffer, n);
}

QByteArray dtefSemFinal(QByteArray t)
{
    // Drops trailing spaces and control bytes. Without the cast, accented bytes would be negative
    // where char is signed and would be stripped as well.
    while (!t.isEmpty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.chop(1);
    return t;
}

// A fixed-width argument: left-padded with "0", a longer text cut to its first characters.
QByteArray dtefLargura(const QByteArray& t, int n)
{
    // For example, "1050" at width 12 becomes "000000001050", and "1234567" at width 6 becomes
    // "123456".
    return t.size() >= n ? t.left(n) : QByteArray(n - t.size(), '0') + t;
}

// Characters APrimeira..AUltima (from 1) of the log; empty beyond its end.
QByteArray dtefPosicoes(const QByteArray& ALog, int APrimeira, int AUltima)
{
    // Positions count from 1 and mid() from 0: 11 to 13 becomes mid(10, 3). A log that ends inside
    // the field gives the part that exists.
    return ALog.mid(APrimeira - 1, AUltima - APrimeira + 1);
}

// A numeric field of the log, written back as a whole number; empty stays empty.
QByteArray dtefNumeroDoLog(const QByteArray& ALog, int APrimeira, int AUltima, bool* AMaiorQueZero = nullptr)
{
    const QByteArray campo = dtefPosicoes(ALog, APrimeira, AUltima);
    const QByteArray t = campo.trimmed();
    // Cleared before the early return, so a blank field reports false and not the caller's old
    // value.
    if (AMaiorQueZero)
        *AMaiorQueZero = false;
    if (t.isEmpty())
        return {};
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        throw EVOZaTEFDErro(QStringLiteral("Log DTEF inválido: %1-%2: ").arg(APrimeira).arg(AUltima) +
                            plat::AnsiParaTexto(campo));
    if (AMaiorQueZero)
        *AMaiorQueZero = v > 0;
    // Leading zeros disappear here: "000000001050" comes back as "1050".
    return QByteArray::number(v);
}

QList<QByteArray> dtefLerLinhas(const QString& ANome)
{
    const QByteArray tudo = VOZaTEFDLerArquivo(
        ANome, TVOZaTEFDArquivo::TamanhoMaximo,
        QStringLiteral("Arquivo acima de %1 bytes desprezado:\r\n").arg(TVOZaTEFDArquivo::TamanhoMaximo));
    // A final line feed leaves an empty last element: "A\r\nB\r\n" splits into "A\r", "B\r" and
    // "". That one element is dropped, while blank lines before it stay part of the voucher.
    QList<QByteArray> linhas = tudo.split('\n');
    if (!linhas.isEmpty() && linhas.back().isEmpty())
        linhas.removeLast();
    // The carriage return is removed line by line, so files that end lines with a bare line feed
    // are read the same way.
    for (QByteArray& l : linhas)
        if (l.endsWith('\r'))
            l.chop(1);
    return linhas;
}

QStringList dtefParaTexto(const QList<QByteArray>& ALinhas)
{
    QStringList r;
    for (const QByteArray& l : ALinhas)
        r << plat::AnsiParaTexto(l);
    return r;
}

}  // namespace

TVOZaTEFDCliDTEF::TVOZaTEFDCliDTEF(QObject* AOwner) : TVOZaTEFDClass(AOwner, TVOZaTEFDTipo::gpCliDTEF)
{
    // The inherited file names and program name are emptied, because this manager works through
    // library calls and cannot be started as a program.
    m_arqReq.clear();
    m_arqTmp.clear();
    m_arqResp.clear();
    m_arqSTS.clear();
    m_gpExeName.clear();
    SetName(QStringLiteral("CliDTEF"));
    // The response must be of this manager's class from the start, as IniciaFuncaoDPOS fills
    // whatever object Resp() holds.
    auto r = std::make_unique<TVOZaTEFDRespCliDTEF>();
    r->TipoGP = TVOZaTEFDTipo::gpCliDTEF;
    SetResp(std::move(r));
}

TVOZaTEFDCliDTEF::~TVOZaTEFDCliDTEF() = default;

// ---- binding and lifecycle -----------------------------------------------------------------------------

void TVOZaTEFDCliDTEF::CarregarFuncaoDPOS(const char* ANome, void*& AEntrada)
{
    // An entry found once is kept, so initialising again after DesInicializar does not repeat the
    // lookup.
    if (AEntrada)
        return;
    // The default library is taken when none has been set by the time of the first lookup.
    if (!m_biblioteca)
        m_biblioteca = TVOZaTEFDBibliotecaDPOS::Padrao();
    AEntrada = m_biblioteca->Procurar(ANome);
    if (!AEntrada)
        throw EVOZaTEFDErro(QStringLiteral("Erro ao carregar a função:") + QString::fromLatin1(ANome) +
                            QStringLiteral(" de: ") + QString::fromLatin1(Lib::NomeBiblioteca));
}

void TVOZaTEFDCliDTEF::CarregarFuncoesDPOS()
{
    // The entries are untyped pointers and the signature is chosen at each call through Funcao, so
    // the compiler cannot notice a name bound to the wrong member. The first name not found
    // throws, and the entries bound before it stay bound.
    CarregarFuncaoDPOS("IdentificacaoAutomacaoComercial", m_IdentificacaoAutomacaoComercial);
    CarregarFuncaoDPOS("TransacaoResgatePremio", m_TransacaoResgatePremio);
    CarregarFuncaoDPOS("TransacaoCheque", m_TransacaoCheque);
    CarregarFuncaoDPOS("TransacaoCartaoCredito", m_TransacaoCartaoCredito);
    CarregarFuncaoDPOS("ConfirmaCartaoCredito", m_ConfirmaCartaoCredito);
    CarregarFuncaoDPOS("TransacaoCartaoDebito", m_TransacaoCartaoDebito);
    CarregarFuncaoDPOS("ConfirmaCartaoDebito", m_ConfirmaCartaoDebito);
    CarregarFuncaoDPOS("TransacaoCartaoVoucher", m_TransacaoCartaoVoucher);
    CarregarFuncaoDPOS("ConfirmaCartaoVoucher", m_ConfirmaCartaoVoucher);
    CarregarFuncaoDPOS("TransacaoCartaoFrota", m_TransacaoCartaoFrota);
    CarregarFuncaoDPOS("ConfirmaCartaoFrota", m_ConfirmaCartaoFrota);
    CarregarFuncaoDPOS("TransacaoCancelamentoPagamento", m_TransacaoCancelamentoPagamento);
    CarregarFuncaoDPOS("TransacaoPreAutorizacaoCartaoCredito", m_TransacaoPreAutorizacaoCartaoCredito);
    CarregarFuncaoDPOS("TransacaoConsultaParcelas", m_TransacaoConsultaParcelas);
    CarregarFuncaoDPOS("TransacaoResumoVendas", m_TransacaoResumoVendas);
    CarregarFuncaoDPOS("TransacaoReimpressaoCupom", m_TransacaoReimpressaoCupom);
    CarregarFuncaoDPOS("ConfirmaCartao", m_ConfirmaCartao);
    CarregarFuncaoDPOS("FinalizaTransacao", m_FinalizaTransacao);
    CarregarFuncaoDPOS("ObtemLogUltimaTransacao", m_ObtemLogUltimaTransacao);
    CarregarFuncaoDPOS("InicializaDPOS", m_InicializaDPOS);
    CarregarFuncaoDPOS("FinalizaDPOS", m_FinalizaDPOS);
}

void TVOZaTEFDCliDTEF::Inicializar()
{
    if (Inicializado())
        return;
    // Both events are required here because the transaction steps call them later without testing
    // whether they are assigned.
    if (!OnExibeMenu)
        throw EVOZaTEFDErro(QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    if (!OnObtemInformacao)
        throw EVOZaTEFDErro(QStringLiteral("Evento \"OnObtemInformacao\" não programado"));
    CarregarFuncoesDPOS();
    Funcao<Lib::TSemArgumentos>(m_InicializaDPOS)();
    const TVOZaTEFDIdentificacao& id = Componente()->Identificacao();
    Funcao<Lib::TTexto3>(m_IdentificacaoAutomacaoComercial)(dtefAnsi(id.NomeAplicacao()).constData(),
                                                            dtefAnsi(id.VersaoAplicacao()).constData(), "10");
    // Marked before the pending check, since operations such as CNF begin with
    // VerificaInicializado and that check may need them.
    MarcarInicializado(true);
    GravaLog(Name() + QStringLiteral(" Inicializado CliDTEF"));
    try {
        VerificarTransacoesPendentesClass(true);
    } catch (...) {
        // Undone on failure; otherwise the next Inicializar would return at its first test with
        // the pending check never completed.
        MarcarInicializado(false);
        throw;
    }
}

void TVOZaTEFDCliDTEF::DesInicializar()
{
    // The pointer is null if the functions were never bound, and then there is nothing to close in
    // the library. The bound entries are kept for a later Inicializar.
    if (m_FinalizaDPOS)
        Funcao<Lib::TSemArgumentos>(m_FinalizaDPOS)();
    MarcarInicializado(false);
    GravaLog(Name() + QStringLiteral(" DesInicializado"));
}

void TVOZaTEFDCliDTEF::AtivarGP()
{
    throw EVOZaTEFDErro(QStringLiteral("CliDTEF não pode ser ativado localmente"));
}

// Left empty, so that no activity test can end in AtivarGP, which here does nothing but throw.
void TVOZaTEFDCliDTEF::VerificaAtivo() {}

// ---- the transaction step ------------------------------------------------------------------------------

int TVOZaTEFDCliDTEF::IniciaFuncaoDPOS(int ATipo, const QString& AHeader, const plat::Decimal& AValor,
                                       const QString& ADocumento)
{
    // Returns 0 when the operation went through and -1 when the administrative menu was left;
    // other failures are thrown. The waiting test comes before any library call.
    VerificaInicializado();
    if (AguardandoResposta())
        throw EVOZaTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    int tipo = ATipo;
    if (AHeader == QLatin1String("CRT")) {
        // The event's answer is used directly as the type in the switch below, so 2 means the
        // debit call. Starting at -1 makes an event that sets nothing end in the error.
        int item = -1;
        OnObtemInformacao(item);
        if (item <= 0)
            throw EVOZaTEFDErro(QStringLiteral("Tipo de cartão não informado"));
        tipo = item;
    }
    if (AHeader == QLatin1String("ADM")) {
        const QStringList opcoes = {QStringLiteral("Cancelamento"), QStringLiteral("Consulta de Parcelas"),
                                    QStringLiteral("Reimpressão"), QStringLiteral("Resumo das Vendas"),
                                    QStringLiteral("Resgate de Prêmios")};
        int item = -1;
        for (;;) {
            // Looked at after the handler has set voltar: with item 30 the method ends with -1,
            // and with another item the menu is shown again. When voltar stays false the loop ends
            // with the item as chosen.
            if (item == 30)
                return -1;
            item = -1;
            bool voltar = false;
            OnExibeMenu(QStringLiteral("Selecione a operação desejada"), opcoes, item, voltar);
            if (!voltar)
                break;
        }
        // Turns the menu position into a type of the switch, so the order must follow opcoes:
        // position 2, "Reimpressão", gives 7. A position outside the list leaves the type as
        // passed in.
        static constexpr int tipos[] = {6, 9, 7, 8, 11};
        if (item >= 0 && item < 5)
            tipo = tipos[item];
    }

    // A type with no case in the switch keeps this value and so ends in the error below.
    int resultado = -1;
    // The clock is read once, so that date and time cannot fall on different sides of midnight.
    const QDateTime agora = plat::Agora();
    const QByteArray data = agora.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray hora = agora.toString(QStringLiteral("hhmmss")).toLatin1();
    // The same amount as a number, for field 899-103: 12.50 gives 1250, while valorTexto below
    // holds it as text for the library.
    const plat::Decimal centavos = (AValor * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima);
    // The amount in cents, digits only.
    const QByteArray valorTexto = AValor.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima)
                                      .paraTextoBrasil(2, false)
                                      .remove(QLatin1Char(','))
                                      .remove(QLatin1Char('.'))
                                      .toLatin1();
    // The time of day serves as the control number, so 14:05:09 gives "140509"; the cancellation
    // case replaces it with the number the library writes. It later names the receipt file and
    // identifies the administrative operation being confirmed.
    QByteArray controle = hora;
    // The list covers one operation. A document number left from an earlier one would make the
    // pending pass skip a confirmation that is still due.
    m_documentosProcessados.clear();
    GravaLog(QStringLiteral("*** IniciaFuncaoDPOS. Modalidade: ") + AHeader + QStringLiteral(" Valor: ") +
             QString::fromLatin1(valorTexto) + QStringLiteral(" Documento: ") + ADocumento + QStringLiteral(" Data: ") +
             QString::fromLatin1(data) + QStringLiteral(" Hora: ") + QString::fromLatin1(hora));
    const QByteArray valor12 = dtefLargura(valorTexto, 12);
    const QByteArray documento6 = dtefLargura(dtefAnsi(ADocumento), 6);

    switch (tipo) {
    case 1: resultado = Funcao<Lib::TTexto3>(m_TransacaoCartaoCredito)(valor12, documento6, controle); break;
    case 2: resultado = Funcao<Lib::TTexto3>(m_TransacaoCartaoDebito)(valor12, documento6, controle); break;
    case 3: resultado = Funcao<Lib::TTexto3>(m_TransacaoCartaoVoucher)(valor12, documento6, controle); break;
    case 5:
        resultado =
            Funcao<Lib::TTexto7>(m_TransacaoCheque)(valor12, documento6, controle, "00", "000", "00000000", "000");
        break;
    case 6: {
        // The library writes the control number into this zeroed buffer. One byte is left out of
        // the reading, and trailing blanks are cut because the number becomes part of a file name.
        char buffer[Lib::TamanhoControle] = {};
        resultado = Funcao<Lib::TBuffer>(m_TransacaoCancelamentoPagamento)(buffer);
        controle = dtefSemFinal(dtefAteZero(buffer, Lib::TamanhoControle - 1));
        break;
    }
    case 7: resultado = Funcao<Lib::TSemArgumentos>(m_TransacaoReimpressaoCupom)(); break;
    case 8: resultado = Funcao<Lib::TTexto1>(m_TransacaoResumoVendas)(controle); break;
    case 9: resultado = Funcao<Lib::TTexto1>(m_TransacaoConsultaParcelas)(controle); break;
    case 10: resultado = Funcao<Lib::TTexto3>(m_TransacaoCartaoFrota)(valor12, documento6, controle); break;
    case 11: resultado = Funcao<Lib::TTexto2>(m_TransacaoResgatePremio)(documento6, controle); break;
    default: break;
    }
    // Thrown before the response is cleared, so a refused operation leaves the previous contents
    // of Resp() in place.
    if (resultado != 0)
        throw EVOZaTEFDErro(QStringLiteral("Retorno DTEF -> ") + QString::number(resultado));
    // The prize redemption stops here: no receipt is read, the response is not touched and no
    // confirmation is sent.
    if (tipo == 11)
        return 0;

    TVOZaTEFDResp* resp = Resp();
    resp->Clear();
    const int id = ProximoIDSeq();
    // Without a document number the sequence number stands in, so field 899-102 is not left empty.
    const QString documento = ADocumento.isEmpty() ? QString::number(id) : ADocumento;
    // With control number 140509 and a terminal "001" the name ends in "140509.001".
    const QString recibo = m_arqRespDPOS + QString::fromLatin1(controle) + QLatin1Char('.') +
                           plat::AnsiParaTexto(m_numeroTerminal);
    // Types 6 to 9 are printed, confirmed and closed within this method. Payments leave with a
    // filled response and are confirmed later through CNF.
    const bool administrativa = tipo >= 6 && tipo <= 9;
    try {
        // The library's control number names the receipt read and deleted: only digits, or it could
        // name any file.
        if (controle.isEmpty() || controle.size() > Lib::TamanhoControle - 1 ||
            !std::all_of(controle.begin(), controle.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw EVOZaTEFDErro(QStringLiteral("Número de controle do DTEF inválido: \"%1\"")
                                    .arg(plat::AnsiParaTexto(controle)));
        if (tipo == 7 || tipo == 9) {
            const QString ultimo = m_arqRespDPOS + QStringLiteral("ULTIMO.PRN");
            if (QFile::exists(VOZaTEFDCaminhoLocal(ultimo))) {
                const QList<QByteArray> linhas = dtefLerLinhas(ultimo);
                // Removed before printing, so a later reprint cannot pick up this text again; the
                // retries inside ImprimirComprovanteDPOS work from the lines in memory. If the
                // file does not exist, nothing is printed and the operation is still confirmed
                // below.
                QFile::remove(VOZaTEFDCaminhoLocal(ultimo));
                ImprimirComprovanteDPOS(linhas);
                ApagarArquivoEstrito(resp->ArqBackup());
            }
        } else if (tipo == 6 || tipo == 8) {
            const QList<QByteArray> linhas = dtefLerLinhas(recibo);
            ImprimirComprovanteDPOS(linhas);
            // Deleted after the printing step has returned, also when the operator gave up; an
            // exception while printing leaves the receipt on disk.
            ApagarArquivoEstrito(recibo);
            ApagarArquivoEstrito(resp->ArqBackup());
        } else {
            QList<QByteArray> linhas = dtefLerLinhas(recibo);
            // The list goes in as the voucher text and comes back as exchange-file lines, which
            // then replace the response's content.
            MontarRespostaDPOS(controle, linhas);
            TVOZaTEFDArquivo* c = resp->Conteudo();
            c->Clear();
            for (const QByteArray& l : linhas)
                c->AdicionarLinha(plat::AnsiParaTexto(l));
            // The system's own lines are added after the library's, because the content was
            // emptied just before the copy. Field 104 keeps the numeric type here, not the header.
            c->GravaInformacao(899, 100, AHeader);
            c->GravaInformacao(899, 101, QString::number(id));
            c->GravaInformacao(899, 102, documento);
            c->GravaInformacao(899, 103, centavos.paraTexto());
            c->GravaInformacao(899, 104, QString::number(tipo));
            c->GravaInformacao(899, 130, QStringLiteral("IMPRIMINDO..."));
            resp->TipoGP = TVOZaTEFDTipo::gpCliDTEF;
        }
    } catch (...) {
        // The library has already accepted the operation, so an error while reading or printing
        // still confirms and closes it before the error goes on. A payment is not confirmed on
        // this path.
        if (administrativa) {
            Funcao<Lib::TTexto1>(m_ConfirmaCartaoCredito)(controle);
            Funcao<Lib::TSemArgumentos>(m_FinalizaTransacao)();
        }
        throw;
    }
    if (administrativa) {
        Funcao<Lib::TTexto1>(m_ConfirmaCartaoCredito)(controle);
        Funcao<Lib::TSemArgumentos>(m_FinalizaTransacao)();
    }
    return 0;
}

QByteArray TVOZaTEFDCliDTEF::ObtemLog(bool AEstendido)
{
    char buffer[Lib::TamanhoLog] = {};
    // The buffer works both ways: this text in it asks for the extended log, an empty one for the
    // ordinary log, and the library writes its answer over it.
    if (AEstendido)
        qstrcpy(buffer, "LOGESTENDIDO");
    Funcao<Lib::TBuffer>(m_ObtemLogUltimaTransacao)(buffer);
    return dtefSemFinal(dtefAteZero(buffer, Lib::TamanhoLog - 1));
}

void TVOZaTEFDCliDTEF::MontarRespostaDPOS(const QByteArray& AControle, QList<QByteArray>& ALinhas)
{
    // The voucher text is kept apart because ALinhas is replaced at the end. That assignment is
    // the last step, so an invalid log field that throws leaves the caller's lines unchanged.
    const QList<QByteArray> recibo = ALinhas;
    // Mode, form of payment, date and debit field come from the ordinary log; the discount comes
    // from the extended one.
    const QByteArray l1 = ObtemLog(false);
    const QByteArray l2 = ObtemLog(true);

    const QByteArray modo = dtefPosicoes(l1, 11, 13);
    // Stands when the mode matches none of the four known texts, as with a log too short to reach
    // position 13.
    QByteArray codigo = "99", descricao = "Outros Cartões";
    if (modo == "CHQ")
        codigo = "00", descricao = "Cheque";
    else if (modo == "CDB")
        codigo = "01", descricao = "Cartão de Débito";
    else if (modo == "CCR")
        codigo = "02", descricao = "Cartão de Crédito";
    else if (modo == "CCV")
        codigo = "03", descricao = "Cartão tipo Voucher";
    const QByteArray forma = dtefPosicoes(l1, 112, 113);
    // Joined to the card code in field 100: "CCR" with "PD" gives "0201". An unknown form adds
    // nothing, which leaves the two-digit "02".
    const QByteArray formaCodigo = forma == "AV"   ? "00"
                                   : forma == "PD" ? "01"
                                   : forma == "PS" ? "02"
                                   : forma == "PC" ? "03"
                                                   : "";
    QList<QByteArray> r;
    r << "134-000 = " + AControle;
    r << "100-000 = " + codigo + formaCodigo;
    // The descriptions are this system's texts; the lines are 8-bit.
    r << "101-000 = " + dtefAnsi(QString::fromUtf8(descricao));
    r << "102-000 = T.E.F.";
    // Reorders positions 14 to 27 from ddMMyyyyhhmmss to yyyyMMddhhmmss.
    r << "105-000 = " + dtefPosicoes(l1, 18, 21) + dtefPosicoes(l1, 16, 17) + dtefPosicoes(l1, 14, 15) + dtefPosicoes(l1, 22, 27);
    r << "121-000 = " + TVOZaTEFDRespCliDTEF::Escapar(recibo.join("\r\n"));
    if (codigo == "01")
        r << "130-000 = " + dtefNumeroDoLog(l1, 215, 226);
    // Field 135 is written for a discount above zero; a blank or zero field in the log leaves the
    // line out.
    bool desconto = false;
    const QByteArray valorDesconto = dtefNumeroDoLog(l2, 51, 62, &desconto);
    if (desconto)
        r << "135-000 = " + valorDesconto;
    ALinhas = r;
}

void TVOZaTEFDCliDTEF::ImprimirComprovanteDPOS(const QList<QByteArray>& ALinhas)
{
    using Op = TVOZaTEFDOperacaoECF;
    using Msg = TVOZaTEFDOperacaoMensagem;
    TVOZaTEFD* t = Componente();
    QString backup;
    // The callers in IniciaFuncaoDPOS delete the response's backup once this method returns.
    CopiarResposta(backup);
    bool impresso = false, novamente = false, aberto = false;
    const QStringList linhas = dtefParaTexto(ALinhas);
    t->BloquearMouseTeclado(true);
    // Releases the keyboard on each way out, including an exception that the loop does not catch.
    const auto destravar = qScopeGuard([t] { t->BloquearMouseTeclado(false); });
    while (!impresso) {
        QDateTime exibidoEm = plat::Agora();
        try {
            // Belongs to the try block, so the message is removed before the catch runs and before
            // the retry question is asked.
            const auto remover = qScopeGuard([&] {
                try {
                    t->DoExibeMsg(Msg::opmRemoverMsgOperador, QString());
                } catch (const std::exception& e) {
                    GravaLog(Name() + QStringLiteral(" ImprimirComprovanteDPOS: ") + dtefTextoDoErro(e));
                }
            });
            // On a retry the document left open by the failed attempt is closed or cancelled
            // first. If the printer does not reach state 'L', the exception leads back to the
            // question, and another "yes" repeats the recovery.
            if (novamente) {
                const QChar estado = t->EstadoECF();
                if (estado == QLatin1Char('C'))
                    t->ComandarECF(Op::opeFechaVinculado);
                else if (estado == QLatin1Char('G') || estado == QLatin1Char('R'))
                    t->ComandarECF(Op::opeFechaGerencial);
                else if (estado == QLatin1Char('P') || estado == QLatin1Char('V'))
                    t->ComandarECF(Op::opeCancelaCupom);
                aberto = false;
                novamente = false;
                if (t->EstadoECF() != QLatin1Char('L'))
                    throw EVOZaTEFDECF(QStringLiteral("ECF não está LIVRE"));
            }
            // Taken again after the recovery, so that the 5 seconds count from the moment the
            // message is shown.
            exibidoEm = plat::Agora();
            t->DoExibeMsg(Msg::opmExibirMsgOperador, QStringLiteral("IMPRIMINDO..."));
            if (!linhas.isEmpty()) {
                if (!aberto) {
                    t->ComandarECF(Op::opeAbreGerencial);
                    aberto = true;
                }
                t->ECFImprimeVia(TVOZaTEFDTipoRelatorio::trGerencial, 1, linhas);
                impresso = true;
            }
            if (aberto) {
                t->ComandarECF(Op::opeFechaGerencial);
                aberto = false;
            }
            while (impresso && exibidoEm.msecsTo(plat::Agora()) < 5000) {
                plat::Esperar(t->EsperaSleep());
                QCoreApplication::processEvents();
            }
        } catch (const EVOZaTEFDECF& e) {
            GravaLog(Name() + QStringLiteral(" ImprimirComprovanteDPOS: ") + e.mensagem());
            // The flag may already be true when closing the report fails; resetting it makes the
            // whole voucher print again.
            impresso = false;
        }
        if (!impresso) {
            // An answer other than yes ends the loop without an error, so the caller goes on to
            // its clean-up and confirmation as after a good print.
            if (t->DoExibeMsg(Msg::opmYesNo, QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")) !=
                VOZaTEFDModal::mrYes)
                break;
            novamente = true;
        }
    }
}

// ---- operations ----------------------------------------------------------------------------------------

void TVOZaTEFDCliDTEF::FinalizaTransacaoDPOS(const QString& ARede, bool AConfirma, const QByteArray& ADocumento,
                                             const QByteArray& ANSU)
{
    m_respostas.clear();
    // An event that leaves the 0 selects the general ConfirmaCartao; any negative answer is
    // brought to -1, which calls FinalizaTransacao instead of a confirmation.
    int tipo = 0;
    OnObtemInformacao(tipo);
    if (tipo < 0)
        tipo = -1;
    // Noted before the library is called, so the document counts as handled whatever the result:
    // "123" is stored as "123|".
    m_documentosProcessados += ADocumento + '|';
    const QDateTime agora = plat::Agora();
    GravaLog(QStringLiteral("*** FinalizaTransacaoDPOS. Confirma: ") + (AConfirma ? QStringLiteral("SIM") : QStringLiteral("NAO")) +
             QStringLiteral(" Documento: ") + plat::AnsiParaTexto(ADocumento) + QStringLiteral(" Data: ") +
             agora.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(" Hora: ") +
             agora.toString(QStringLiteral("hhmmss")));
    // ADM passes "0" because IniciaFuncaoDPOS has already done the library's part; noting the
    // document and the log entry are enough.
    if (ARede == QLatin1String("0"))
        return;
    int resultado = -1;
    // The numbers match the card types of IniciaFuncaoDPOS. Another number keeps -1, so neither
    // branch below runs.
    switch (tipo) {
    case 0: resultado = Funcao<Lib::TTexto1>(m_ConfirmaCartao)(ANSU.constData()); break;
    case 1: resultado = Funcao<Lib::TTexto1>(m_ConfirmaCartaoCredito)(ANSU.constData()); break;
    case 2: resultado = Funcao<Lib::TTexto1>(m_ConfirmaCartaoDebito)(ANSU.constData()); break;
    case 3: resultado = Funcao<Lib::TTexto1>(m_ConfirmaCartaoVoucher)(ANSU.constData()); break;
    case 10: resultado = Funcao<Lib::TTexto1>(m_ConfirmaCartaoFrota)(ANSU.constData()); break;
    case -1: resultado = Funcao<Lib::TSemArgumentos>(m_FinalizaTransacao)(); break;
    default: break;
    }
    // With AConfirma false the card is confirmed but the library's transaction is not closed,
    // which CNF uses while other payments still wait.
    if (resultado == 0 && AConfirma) {
        Funcao<Lib::TSemArgumentos>(m_FinalizaTransacao)();
    } else if (resultado == 11) {
        // Result 11 is told to the operator and then undone through NCN, which calls
        // FinalizaTransacao.
        Componente()->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, QStringLiteral("Transação não efetuada."));
        NCN(ARede, plat::AnsiParaTexto(ANSU), QString(), plat::Decimal(), QString());
    }
}

bool TVOZaTEFDCliDTEF::ADM()
{
    // A nonzero result here means that the operator left the menu; a failed operation arrives as
    // an exception instead.
    if (IniciaFuncaoDPOS(0, QStringLiteral("ADM"), plat::Decimal(), QStringLiteral("0")) != 0)
        return false;
    FinalizaTransacaoDPOS(QStringLiteral("0"), true, QByteArray(), QByteArray());
    return true;
}

bool TVOZaTEFDCliDTEF::CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                           const QString& ADocumentoVinculado, int)
{
    VerificaInicializado();
    VerificarTransacaoPagamento(AValor);
    // The result needs no test: -1 belongs to the ADM menu, and a failed card operation throws
    // before the payment is registered.
    IniciaFuncaoDPOS(0, QStringLiteral("CRT"), AValor, ADocumentoVinculado);
    return ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor);
}

bool TVOZaTEFDCliDTEF::CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                           const QString& ADocumentoVinculado, const QString&, QChar, const QString&, const QDate&,
                           const QString&, const QString&, const QString&, const QString&, const QString&,
                           const QString&, const QString&, const QString&)
{
    VerificaInicializado();
    VerificarTransacaoPagamento(AValor);
    // The library's cheque call carries no cheque data: only its fixed texts go.
    IniciaFuncaoDPOS(5, QStringLiteral("CHQ"), AValor, ADocumentoVinculado);
    return ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor);
}

void TVOZaTEFDCliDTEF::CNF(const QString& ARede, const QString& ANSU, const QString&,
                           const QString& ADocumentoVinculado)
{
    VerificaInicializado();
    const TVOZaTEFDRespostasPendentes* pendentes = Componente()->RespostasPendentes();
    // Counts the unconfirmed payments, including the one being confirmed. With three waiting, this
    // call passes false; it passes true once fewer than two are left, which is also the case for
    // an empty list.
    int naoConfirmadas = 0;
    for (int i = 0; i < pendentes->Count(); ++i)
        if (!pendentes->Objects(i)->CNFEnviado())
            ++naoConfirmadas;
    FinalizaTransacaoDPOS(ARede, naoConfirmadas < 2, dtefAnsi(ADocumentoVinculado), dtefAnsi(ANSU));
}

bool TVOZaTEFDCliDTEF::CNC(const QString& ARede, const QString& ANSU, const QDateTime&, const plat::Decimal&)
{
    VerificaInicializado();
    FinalizaTransacaoDPOS(ARede, true, QByteArray(), dtefAnsi(ANSU));
    return true;
}

void TVOZaTEFDCliDTEF::NCN(const QString&, const QString&, const QString&, const plat::Decimal&, const QString&)
{
    VerificaInicializado();
    Funcao<Lib::TSemArgumentos>(m_FinalizaTransacao)();
}

void TVOZaTEFDCliDTEF::NaoSuportada() const
{
    // CDP, PRE and the CNC without arguments have no return statement and rely on this call always
    // throwing.
    throw EVOZaTEFDErro(QStringLiteral("Operação não suportada por este gerenciador"));
}

void TVOZaTEFDCliDTEF::ATV() { NaoSuportada(); }
bool TVOZaTEFDCliDTEF::CDP(const QString&, QString&) { NaoSuportada(); }
bool TVOZaTEFDCliDTEF::PRE(const plat::Decimal&, const QString&, int) { NaoSuportada(); }
bool TVOZaTEFDCliDTEF::CNC() { NaoSuportada(); }

bool TVOZaTEFDCliDTEF::ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor)
{
    TVOZaTEFD* t = Componente();
    TVOZaTEFDResp* resp = Resp();
    // Must precede the backup and the copy, so that both hold the payment index.
    resp->SetIndiceFPG_ECF(AIndiceFPG_ECF);
    QString backup;
    CopiarResposta(backup);
    auto novo = std::make_unique<TVOZaTEFDRespCliDTEF>();
    novo->Assign(*resp);
    // Kept because the list takes over the object below, while its payment order is set later.
    TVOZaTEFDResp* pendente = novo.get();
    TVOZaTEFDRespostasPendentes* pendentes = t->RespostasPendentes();
    pendentes->Add(std::move(novo));

    if (t->AutoEfetuarPagamento()) {
        bool registrado = false;
        // The outer try handles what the retry loop does not: an error other than EVOZaTEFDECF, or
        // one raised by the question itself, cancels the pending transactions and goes on to the
        // caller.
        try {
            for (;;) {
                try {
                    t->ECFPagamento(AIndiceFPG_ECF, AValor);
                    // Lowered after the printer has accepted the payment, so repeated attempts
                    // subtract the amount once.
                    pendentes->SaldoAPagar =
                        (pendentes->SaldoAPagar - AValor).arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
                    pendente->SetOrdemPagamento(pendentes->Count() + 1);
                    registrado = true;
                    break;
                } catch (const EVOZaTEFDECF& e) {
                    GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + e.mensagem());
                    if (t->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                      QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")) !=
                        VOZaTEFDModal::mrYes) {
                        try {
                            t->ComandarECF(TVOZaTEFDOperacaoECF::opeCancelaCupom);
                        } catch (const EVOZaTEFDErro&) {
                        }
                        break;
                    }
                }
            }
        } catch (...) {
            t->CancelarTransacoesPendentes();
            throw;
        }
        // The operator gave up on the printer: the pending transactions are cancelled and the
        // payment is reported as not made, with no attempt to close the receipt.
        if (!registrado) {
            t->CancelarTransacoesPendentes();
            return false;
        }
    }
    // Zero or an overpaid balance closes the receipt, and the vouchers are printed after it.
    if (pendentes->SaldoRestante() <= plat::Decimal(0) && t->AutoFinalizarCupom()) {
        t->FinalizarCupom(false);
        t->ImprimirTransacoesPendentes();
    }
    return true;
}

void TVOZaTEFDCliDTEF::ConfirmarEReimprimirTransacoesPendentesDTEF()
{
    // Backups are matched by this manager's name, as in "VOZa_CliDTEF_*.tef", and taken in name
    // order.
    const QString pasta = Componente()->PathBackup();
    QStringList arquivos;
    for (const QString& n : QDir(VOZaTEFDCaminhoLocal(pasta))
                                .entryList({QStringLiteral("VOZa_") + Name() + QStringLiteral("_*.tef")}, QDir::Files,
                                           QDir::Name))
        arquivos << pasta + QLatin1Char('/') + n;
    // Counted before the loop empties the list, because the closing message depends on whether any
    // backup was found.
    const int encontrados = int(arquivos.size());
    QString numeros;
    TVOZaTEFDResp* resp = Resp();
    while (!arquivos.isEmpty()) {
        const QString arquivo = arquivos.takeFirst();
        // The list is a snapshot, so a backup may have been deleted since it was made.
        if (!QFile::exists(VOZaTEFDCaminhoLocal(arquivo)))
            continue;
        // A refused backup is set aside before its error goes on: the next pass does not meet it.
        LerArquivoResposta(*resp, arquivo);
        try {
            // A document already handled by FinalizaTransacaoDPOS in this operation is not
            // confirmed again, but its backup is still deleted and its NSU listed.
            if (!m_documentosProcessados.contains(dtefAnsi(resp->DocumentoVinculado)))
                CNF(resp->Rede, resp->NSU, arquivos.isEmpty() ? QString() : QStringLiteral("I"), QString());
            // Follows CNF, so that a confirmation that throws keeps the backup on disk and its NSU
            // out of the message.
            ApagarArquivoEstrito(arquivo);
            if (!resp->NSU.isEmpty())
                numeros += QStringLiteral("\r\nNSU: ") + resp->NSU;
        } catch (const std::exception& e) {
            // Left on disk for the next start; this pass goes on with the others.
            GravaLog(Name() + QStringLiteral(" ConfirmarEReimprimirTransacoesPendentes: ") + arquivo +
                     QStringLiteral(" mantido: ") + dtefTextoDoErro(e));
        }
    }
    if (encontrados > 0)
        Componente()->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK,
                                 QStringLiteral("Transação TEF efetuada.\r\nFavor Re-Imprimir Ultimo Cupom ") + numeros);
}
