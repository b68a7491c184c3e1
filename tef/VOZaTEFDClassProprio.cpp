/*
 * Carries out the steps shared by managers that exchange files of their own: it clears the files,
 * sends a request, polls for the answer, recasts that answer as exchange-file lines, and registers
 * or prints it. IniciarTransacaoPropria belongs at the start, because it empties the file names
 * and notes the time that MontarResposta later writes. MontarResposta fills the shared response
 * object, and ProcessarRespostaPagamento backs it up and queues a copy as pending.
 * ImprimirComprovante clears that same object, so anything still needed from it must be taken
 * before.
 */
#include "VOZaTEFDClassProprio.h"

#include "VOZaTEFD.h"

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

namespace {

using Arred = plat::Decimal::Arredondamento;

QString textoErro(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

}  // namespace

TVOZaTEFDClassProprio::TVOZaTEFDClassProprio(QObject* AOwner, TVOZaTEFDTipo ATipo) : TVOZaTEFDClass(AOwner, ATipo)
{
}

QString TVOZaTEFDClassProprio::Escapar(const QString& ATexto)
{
    // Converted before escaping, so that the escapes count code page bytes and not UTF-16 units:
    // "é" is the single byte E9 and becomes "\xE9".
    const QByteArray bytes = plat::TextoParaAnsi(ATexto);
    QByteArray r;
    for (const char ch : bytes) {
        // Where char is signed, a byte such as E9 would be negative and its hexadecimal text
        // wrong; the cast keeps it at 233.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32 || b > 127)
            r += "\\x" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            r += ch;
    }
    return QString::fromLatin1(r);
}

QString TVOZaTEFDClassProprio::Desescapar(const QString& ATexto)
{
    QByteArray r;
    const QByteArray bytes = plat::TextoParaAnsi(ATexto);
    for (int i = 0; i < bytes.size(); ++i) {
        // The last byte of a sequence sits at i + 3 and must exist: "\x0D" alone has size 4 and
        // passes with 3 < 4, while a cut "\x0" fails and is copied as it stands.
        if (bytes.at(i) == '\\' && i + 3 < bytes.size() + 0 && (bytes.at(i + 1) == 'x' || bytes.at(i + 1) == 'X')) {
            bool ok = false;
            const int b = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok && bytes.mid(i + 2, 2).size() == 2) {
                r += char(b);
                // Three here and one from the loop step over the four bytes of the sequence. Where
                // the digits are not hexadecimal, just the backslash is copied and the scan goes
                // on with the next byte.
                i += 3;
                continue;
            }
        }
        r += bytes.at(i);
    }
    return plat::AnsiParaTexto(r);
}

void TVOZaTEFDClassProprio::EventoNaoProgramado(const char* ANome)
{
    throw EVOZaTEFDErro(QStringLiteral("Evento \"%1\" não programado").arg(QString::fromUtf8(ANome)));
}

bool TVOZaTEFDClassProprio::CHQ(const plat::Decimal&, const QString&, const QString&, const QString&, QChar,
                                const QString&, const QDate&, const QString&, const QString&, const QString&,
                                const QString&, const QString&, const QString&, const QString&, const QString&)
{
    // Refuses at once, with no file written and the response left as it was.
    return false;
}

bool TVOZaTEFDClassProprio::CNC(const QString&, const QString&, const QDateTime&, const plat::Decimal&)
{
    return true;
}

void TVOZaTEFDClassProprio::NCN(const QString&, const QString&, const QString&, const plat::Decimal&, const QString&)
{
}

void TVOZaTEFDClassProprio::IniciarTransacaoPropria()
{
    VerificaInicializado();
    // A leftover answer file would end the next AguardarArquivoProprio at its first look, with the
    // data of an earlier exchange.
    for (const QString& f : {m_arqTempProprio, m_arqReqProprio, m_arqSTSProprio, m_arqRespProprio})
        ApagarArquivoEstrito(f);
    // This can be true because AguardarArquivoProprio runs the event loop while it waits, so a
    // click may start a second operation before the first has ended.
    if (AguardandoResposta())
        throw EVOZaTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    m_horaRequisicao = plat::Agora().toString(QStringLiteral("HHmmss"));
}

void TVOZaTEFDClassProprio::EnviarTexto(const QString& ATexto)
{
    // The mapped paths serve rename(), while VOZaTEFDGravarArquivo takes the name as configured.
    // Both files must lie on one file system, since rename() cannot move a file between two.
    const QString tmp = VOZaTEFDCaminhoLocal(m_arqTempProprio);
    VOZaTEFDGravarArquivo(m_arqTempProprio, plat::TextoParaAnsi(ATexto), false);
    const QString req = VOZaTEFDCaminhoLocal(m_arqReqProprio);
    // A rename replaces the request file at once: the manager never sees half a request.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(req).constData()) != 0)
        GravaLog(Name() + QStringLiteral(" EnviarTexto: não foi possível mover ") + m_arqTempProprio +
                 QStringLiteral(" para ") + m_arqReqProprio);
}

bool TVOZaTEFDClassProprio::AguardarArquivoProprio(const QString& AArquivo, bool& AInterromper)
{
    const QString local = VOZaTEFDCaminhoLocal(AArquivo);
    TVOZaTEFD* tefd = Componente();
    const QDateTime inicio = plat::Agora();
    SetAguardandoResposta(true);
    bool existe = false;
    {
        // Runs on arrival, on interruption and on an exception from an event handler, so the
        // waiting flag cannot stay set and block later requests. The interrupt value of this
        // closing call is dropped.
        const auto fim = qScopeGuard([&] {
            SetAguardandoResposta(false);
            bool ignorar = false;
            if (tefd->OnAguardaResp)
                tefd->OnAguardaResp(QString(), -1, ignorar);
        });
        for (;;) {
            QThread::msleep(ulong(tefd->EsperaSleep()));
            QCoreApplication::processEvents();
            if (tefd->OnAguardaResp)
                tefd->OnAguardaResp(QString(), int(inicio.secsTo(plat::Agora())), AInterromper);
            // Tested before AInterromper, so a file that arrives in the same pass as the
            // interruption still counts as received. AInterromper is not reset here: if it comes
            // in true and the handler leaves it so, the wait lasts one pass.
            if (QFileInfo::exists(local)) {
                existe = true;
                break;
            }
            if (AInterromper)
                break;
        }
    }
    return existe;
}

void TVOZaTEFDClassProprio::MontarResposta(const QStringList& AComprovante, const QString& AHeader,
                                           const plat::Decimal& AValor, bool AComTextoOperador)
{
    TVOZaTEFDResp* resp = Resp();
    resp->Clear();
    TVOZaTEFDArquivo* c = resp->Conteudo();
    c->GravaInformacao(134, 0, m_horaRequisicao);
    c->GravaInformacao(102, 0, QStringLiteral("T.E.F."));
    // A field takes one line, so the line breaks of the voucher are escaped too and travel as
    // "\x0D\x0A".
    c->GravaInformacao(121, 0, Escapar(AComprovante.join(QStringLiteral("\r\n"))));
    c->GravaInformacao(899, 100, AHeader);
    c->GravaInformacao(899, 101, QString::number(IDSeq()));
    // The amount in whole cents: 12.34 gives 1234. A zero amount leaves field 899-103 out.
    const plat::Decimal centavos = (AValor * plat::Decimal(100)).arredondado(0, Arred::MeioParaCima);
    if (!centavos.ehZero())
        c->GravaInformacao(899, 103, centavos.paraTexto());
    c->GravaInformacao(899, 104, AHeader);
    if (AComTextoOperador)
        c->GravaInformacao(899, 130, QStringLiteral("IMPRIMINDO..."));
    resp->ConteudoToProperty();
    resp->TipoGP = Tipo();
}

bool TVOZaTEFDClassProprio::ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor)
{
    TVOZaTEFD* tefd = Componente();
    TVOZaTEFDResp* resp = Resp();
    TVOZaTEFDRespostasPendentes* pendentes = tefd->RespostasPendentes();
    // Set before the backup and the pending copy are made, so that both carry the payment index.
    resp->SetIndiceFPG_ECF(AIndiceFPG_ECF);
    QString backup;
    CopiarResposta(backup);
    auto novo = NovaResposta();
    novo->Assign(*resp);
    // The list takes ownership in the next line and leaves novo empty; this pointer still reaches
    // the copy to number it after the payment.
    TVOZaTEFDResp* pendente = novo.get();
    pendentes->Add(std::move(novo));

    if (tefd->AutoEfetuarPagamento()) {
        bool registrado = false;
        for (;;) {
            try {
                tefd->ECFPagamento(AIndiceFPG_ECF, AValor);
                // Reached after the printer has accepted the payment, so a failed attempt does not
                // lower the balance: 100.00 less 30.00 leaves 70.00 once, however many retries it
                // took.
                pendentes->SaldoAPagar = (pendentes->SaldoAPagar - AValor).arredondado(2, Arred::MeioParaCima);
                pendente->SetOrdemPagamento(pendentes->Count() + 1);
                registrado = true;
                break;
            } catch (const EVOZaTEFDECF& e) {
                GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + e.mensagem());
                if (tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                     QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")) ==
                    VOZaTEFDModal::mrYes)
                    continue;
                // An error while cancelling the receipt is swallowed, because the pending
                // transactions must still be cancelled below.
                try {
                    tefd->ComandarECF(TVOZaTEFDOperacaoECF::opeCancelaCupom);
                } catch (const EVOZaTEFDErro&) {
                }
                break;
            }
        }
        if (!registrado)
            tefd->CancelarTransacoesPendentes();
    }
    // An overpaid balance, below zero, closes the receipt as well. The receipt is closed before
    // the pending vouchers are printed.
    if (pendentes->SaldoRestante() <= plat::Decimal(0) && tefd->AutoFinalizarCupom()) {
        tefd->FinalizarCupom(false);
        tefd->ImprimirTransacoesPendentes();
    }
    return true;
}

void TVOZaTEFDClassProprio::ImprimirComprovante(const QStringList& ALinhas, bool AComMensagem)
{
    TVOZaTEFD* tefd = Componente();
    using Op = TVOZaTEFDOperacaoECF;
    using Msg = TVOZaTEFDOperacaoMensagem;
    // The backup of the (cleared) response, as the voucher of a payment leaves one; it goes when the
    // loop ends, so that the next start has nothing to confirm for it.
    Resp()->Clear();
    QString backup;
    CopiarResposta(backup);
    const auto apagarBackup = qScopeGuard([&] {
        QFile::remove(VOZaTEFDCaminhoLocal(backup));
        Resp()->SetArqBackup(QString());
    });
    if (AComMensagem)
        tefd->BloquearMouseTeclado(true);
    // Guards run in reverse order, so the keyboard is released before the backup is removed.
    // Errors are caught inside, as an exception leaving a guard's destructor would end the
    // program.
    const auto destravar = qScopeGuard([&] {
        if (AComMensagem) {
            try {
                tefd->BloquearMouseTeclado(false);
            } catch (const std::exception& e) {
                GravaLog(Name() + QStringLiteral(" ImprimirComprovante: ") + textoErro(e));
            }
        }
    });
    bool impresso = false;
    bool tentativa = false;
    while (!impresso) {
        try {
            // From the second pass on, whatever document the failed attempt left open is closed or
            // cancelled according to the printer's state, and printing starts again only from
            // state 'L'.
            if (tentativa) {
                QChar estado = tefd->EstadoECF();
                if (estado == QLatin1Char('C'))
                    tefd->ComandarECF(Op::opeFechaVinculado);
                else if (estado == QLatin1Char('G') || estado == QLatin1Char('R'))
                    tefd->ComandarECF(Op::opeFechaGerencial);
                else if (estado == QLatin1Char('P') || estado == QLatin1Char('V'))
                    tefd->ComandarECF(Op::opeCancelaCupom);
                if (tefd->EstadoECF() != QLatin1Char('L'))
                    throw EVOZaTEFDECF(QStringLiteral("ECF não está LIVRE"));
            }
            // Set before any printing, so that a failure from here on makes the next pass recover
            // the printer first.
            tentativa = true;
            const QDateTime exibidoEm = plat::Agora();
            if (AComMensagem)
                tefd->DoExibeMsg(Msg::opmExibirMsgOperador, QStringLiteral("IMPRIMINDO..."));
            // Its scope is the try block, so the operator message is gone before the retry
            // question appears.
            const auto remover = qScopeGuard([&] {
                if (AComMensagem) {
                    try {
                        tefd->DoExibeMsg(Msg::opmRemoverMsgOperador, QString());
                    } catch (const std::exception& e) {
                        GravaLog(Name() + QStringLiteral(" ImprimirComprovante: ") + textoErro(e));
                    }
                }
            });
            if (!ALinhas.isEmpty()) {
                tefd->ComandarECF(Op::opeAbreGerencial);
                tefd->ECFImprimeVia(TVOZaTEFDTipoRelatorio::trGerencial, 1, ALinhas);
                tefd->ComandarECF(Op::opeFechaGerencial);
                impresso = true;
                // Holds the message for what remains of the 5 seconds: after 2 seconds of printing
                // it waits about 3 more.
                while (AComMensagem && exibidoEm.msecsTo(plat::Agora()) < 5000) {
                    plat::Esperar(tefd->EsperaSleep());
                    QCoreApplication::processEvents();
                }
            }
        } catch (const EVOZaTEFDECF& e) {
            GravaLog(Name() + QStringLiteral(" ImprimirComprovante: ") + e.mensagem());
        }
        if (!impresso && tefd->DoExibeMsg(Msg::opmYesNo,
                                          QStringLiteral("Impressora não responde\r\nDeseja imprimir novamente ?")) !=
                             VOZaTEFDModal::mrYes)
            break;
    }
}
