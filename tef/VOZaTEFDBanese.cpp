/*
 * Runs a payment or administrative exchange with the Banese manager through text files and turns
 * the first line of the answer into a response object. CRT and ADM both go through Trocar, which
 * sends the request, waits for the status file and then the answer, checks the status and saves
 * the raw answer to a backup file. The voucher is afterwards read from that backup, since Trocar
 * deletes the answer itself. Stored response lines become properties in ConteudoToProperty, whose
 * amounts and instalments depend on a full pass over the sorted lines.
 */
#include "VOZaTEFDBanese.h"

#include "VOZaTEFD.h"

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

using Arred = plat::Decimal::Arredondamento;

const QString kCRLF = QStringLiteral("\r\n");

// The file's bytes, refusing one above the answer limit and a link in its place; a missing file
// raises the file error.
QByteArray lerResposta(const QString& ANome)
{
    return VOZaTEFDLerArquivo(ANome, TVOZaTEFDClassProprio::TamanhoMaximoResposta,
                              QStringLiteral("Arquivo de resposta excede 1 MiB:\r\n"));
}

// Without a line feed the whole text counts as the first line. One carriage return before the line
// feed is dropped, so CR LF and plain LF files give the same character positions.
QString primeiraLinhaDe(const QByteArray& bytes)
{
    const QString t = plat::AnsiParaTexto(bytes);
    const qsizetype fim = t.indexOf(QLatin1Char('\n'));
    QString l = fim < 0 ? t : t.left(fim);
    if (l.endsWith(QLatin1Char('\r')))
        l.chop(1);
    return l;
}

}  // namespace

// ---- TVOZaTEFDRespBanese ----------------------------------------------------------------------------

void TVOZaTEFDRespBanese::GravaInformacao(int AIdentificacao, const QString& AInformacao)
{
    // Escapar here pairs with Desescapar in ConteudoToProperty, so a change to one needs the same
    // change in the other.
    m_conteudo->GravaInformacao(AIdentificacao, 0, TVOZaTEFDClassProprio::Escapar(AInformacao));
}

void TVOZaTEFDRespBanese::ConteudoToProperty()
{
    // ValorTotal is built by addition and the second voucher copy by appending, so both must start
    // empty or a second call would count the old content again.
    ValorTotal = {};
    ImagemComprovante1aVia().clear();
    ImagemComprovante2aVia().clear();
    TVOZaTEFDArquivo* c = m_conteudo.get();
    for (int i = 0; i < c->Count(); ++i) {
        TVOZaTEFDLinha* linha = c->Linha(i);
        const int id = linha->Identificacao();
        const int seq = linha->Sequencia();
        // The reference points into the one line object that c shares between reads, so its values
        // must be taken before the next read overwrites it.
        TVOZaInformacao& info = *linha->Informacao();
        const QString escrito = info.AsString();
        const QString texto = TVOZaTEFDClassProprio::Desescapar(escrito);
        if (id == 899) {
            switch (seq) {
            case 1: SetCNFEnviadoInterno(texto.trimmed().toUpper() == QLatin1String("S")); break;
            case 2: SetIndiceFPG_ECFInterno(escrito); break;
            case 3: SetOrdemPagamentoInterno(info.AsInteger()); break;
            case 100: Header = texto; break;
            case 101: ID = info.AsInteger(); break;
            case 102: DocumentoVinculado = texto; break;
            // The total is a sum of the 899-103 and 130 lines: 100.00 in the first and a
            // withdrawal of 20.00 in the second give 120.00, whichever comes first.
            case 103: ValorTotal = ValorTotal + info.AsFloat(); break;
            case 104: Rede = escrito; break;
            case 130:
                if (m_comParcelas)
                    TextoEspecialOperador = escrito;
                break;
            default: break;
            }
            continue;
        }
        // Outside 899 the sequence is not looked at. If an identifier repeats, the last line in
        // sorted order wins, but each 130 line still adds to ValorTotal.
        switch (id) {
        case 100: ModalidadePagto = texto; break;
        case 101: ModalidadeExtenso = texto; break;
        case 102: ModalidadePagtoDescrita = texto; break;
        case 105:
            DataHoraTransacaoComprovante = info.AsTimeStampSQL();
            DataHoraTransacaoHost = DataHoraTransacaoComprovante;
            break;
        case 120: Autenticacao = texto; break;
        case 121: ImagemComprovante1aVia() = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))); break;
        case 122: ImagemComprovante2aVia() = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))); break;
        case 130:
            Saque = info.AsFloat();
            ValorTotal = ValorTotal + Saque;
            break;
        case 131: Instituicao = texto; break;
        case 133: CodigoAutorizacaoTransacao = escrito; break;
        case 134: NSU = escrito; break;
        case 501: TipoPessoa = info.AsInteger() != 0 ? QLatin1Char('F') : QLatin1Char('J'); break;
        case 502: DocumentoPessoa = texto; break;
        case 505:
            if (m_comParcelas)
                QtdParcelas = ParcelasDe(*linha);
            break;
        case 506:
            if (m_comParcelas)
                DataPreDatado = info.AsDate();
            break;
        case 527: DataVencimento = info.AsDate(); break;
        case 613:
            CMC7 = texto;
            // Characters 21 to 26 of the CMC7 text; a shorter text gives a shorter or empty cheque
            // number.
            Cheque = CMC7.mid(20, 6);
            break;
        case 626: Banco = texto; break;
        case 627: Agencia = texto; break;
        case 628: AgenciaDC = texto; break;
        case 629: Conta = texto; break;
        case 630: ContaDC = texto; break;
        default: break;
        }
    }
    ImagemComprovante2aVia() << ImagemComprovante1aVia();
    // Instalments wait until the pass is over because the lines are sorted: 141-001 and 142-001
    // come before 505-000, which holds the count. With a count of 3, the sequences 1 to 3 of both
    // identifiers are read, and each value is taken out before the next LeInformacao reuses the
    // shared line.
    for (int n = 1; m_comParcelas && n <= QtdParcelas; ++n) {
        auto p = std::make_unique<TVOZaTEFDRespParcela>();
        p->Vencimento = c->LeInformacao(141, n)->AsDate();
        p->Valor = c->LeInformacao(142, n)->AsFloat();
        Parcelas()->Add(std::move(p));
    }
}

// ---- TVOZaTEFDBanese --------------------------------------------------------------------------------

TVOZaTEFDBanese::TVOZaTEFDBanese(QObject* AOwner) : TVOZaTEFDClassProprio(AOwner, TVOZaTEFDTipo::gpBanese)
{
    SetName(QStringLiteral("Banese"));
    SetArqReq(QStringLiteral("C:\\bcard\\req\\pergunta.txt"));
    SetArqTemp(QStringLiteral("C:\\bcard\\req\\pergunta.tmp"));
    SetArqSTS(QStringLiteral("C:\\bcard\\resp\\status.txt"));
    SetArqResp(QStringLiteral("C:\\bcard\\resp\\resposta.txt"));
    // The backups lie outside the resp folder, so the saved resposta.txt does not collide with the
    // answer of the same name.
    SetArqRespBkp(QStringLiteral("C:\\bcard\\resposta.txt"));
    SetArqRespMovBkp(QStringLiteral("C:\\bcard\\copiamovimento.txt"));
    SetResp(std::make_unique<TVOZaTEFDRespBanese>());
}

std::unique_ptr<TVOZaTEFDResp> TVOZaTEFDBanese::NovaResposta() const
{
    return std::make_unique<TVOZaTEFDRespBanese>();
}

// 12.34 becomes "000000001234", and 10.005 gives 1000.5 cents, rounded to 1001. Padding never
// cuts, so an amount of more than 12 digits would widen the field.
QString TVOZaTEFDBanese::ValorRequisicao(const plat::Decimal& AValor)
{
    // Away from zero: the amounts are positive, and the digits never depend on the machine's locale.
    const plat::Decimal centavos = (AValor * plat::Decimal(100)).arredondado(0, Arred::MeioParaCima);
    return centavos.paraTexto().rightJustified(12, QLatin1Char('0'));
}

// A payment of 12.34 gives "SP0001TTTTC000000001234"; for a letter other than "C" the amount is
// ignored and the line ends at the letter.
QString TVOZaTEFDBanese::LinhaRequisicao(QChar AFuncao, const plat::Decimal& AValor)
{
    QString l = QStringLiteral("SP0001TTTT") + AFuncao;
    if (AFuncao == QLatin1Char('C'))
        l += ValorRequisicao(AValor);
    return l + kCRLF;
}

QStringList TVOZaTEFDBanese::LinhasComprovante(const QString& APrimeiraLinha)
{
    // A text of 90 characters after the first 24 gives lines of 40, 40 and 10; a first line of 24
    // characters or fewer gives an empty list.
    const QString texto = APrimeiraLinha.mid(24);
    QStringList r;
    for (qsizetype i = 0; i < texto.size(); i += 40)
        r << texto.mid(i, 40);
    return r;
}

QString TVOZaTEFDBanese::PrimeiraLinha(const QString& AArquivo) const
{
    return primeiraLinhaDe(lerResposta(AArquivo));
}

void TVOZaTEFDBanese::AtivarGP()
{
    throw EVOZaTEFDErro(QStringLiteral("CliBanese não pode ser ativado localmente"));
}

bool TVOZaTEFDBanese::Trocar(QChar AFuncao, const plat::Decimal& AValor)
{
    TVOZaTEFD* tefd = Componente();
    // The guard deletes the request on every way out, exceptions included. QFile needs the local
    // path, while the members keep the name in the manager's drive-letter form.
    const auto apagarRequisicao = qScopeGuard([&] { QFile::remove(VOZaTEFDCaminhoLocal(m_arqReqProprio)); });
    EnviarTexto(LinhaRequisicao(AFuncao, AValor));
    GravaLog(Name() + QStringLiteral(" Requisição: ") + QString(AFuncao));

    bool interromper = false;
    AguardarArquivoProprio(m_arqSTSProprio, interromper);
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
    // An interrupted status wait skips the wait for the answer, but the read below still runs;
    // with no answer there, its file error ends the exchange.
    if (!interromper)
        AguardarArquivoProprio(m_arqRespProprio, interromper);

    QByteArray bytes;
    try {
        bytes = lerResposta(m_arqRespProprio);
    } catch (const EVOZaTEFDArquivoExcessivo& e) {
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqRespProprio));
        GravaLog(Name() + QStringLiteral(" ") + e.mensagem());
        tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, e.mensagem());
        return false;
    } catch (const EVOZaTEFDRecusado& e) {
        PorDeLado(m_arqRespProprio, e.mensagem());
        throw;
    }
    const QString primeira = primeiraLinhaDe(bytes);
    const QString status = primeira.mid(18, 2);
    // The size is tested as well because mid returns a short or empty text past the end; 20
    // characters are the least that hold a full status.
    if (primeira.size() < 20 || status != QLatin1String("00")) {
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqRespProprio));
        // A line too short to hold a status is a failure too; its own text tells what came.
        QString texto = primeira.size() < 20 ? primeira.trimmed() : primeira.mid(24).trimmed();
        if (texto.isEmpty())
            texto = QStringLiteral("Resposta do gerenciador Banese sem mensagem (status \"%1\")").arg(status);
        GravaLog(Name() + QStringLiteral(" Resposta: ") + status + QStringLiteral(" ") + texto);
        tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, texto);
        return false;
    }

    // The copy is written before the originals are deleted, so if writing raises an error the
    // answer is still in place. "M" has its own backup and leaves the one used for reprints
    // untouched, while "C" and "L" overwrite the same file.
    VOZaTEFDGravarArquivo(AFuncao == QLatin1Char('M') ? m_arqRespMovBkp : m_arqRespBkp, bytes, false);
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqRespProprio));
    // Only "C" and "L" are confirmed, and only after their answer is saved. CNF deletes the answer
    // file too, so confirming earlier could lose it.
    if (AFuncao == QLatin1Char('C') || AFuncao == QLatin1Char('L'))
        CNF(QString(), QString(), QString(), QString());
    return true;
}

// The arguments are ignored, as the confirmation is a fixed line. No reply is read: after fixed
// waits the answer and then the status file are deleted, so that neither is left for the next wait
// in Trocar.
void TVOZaTEFDBanese::CNF(const QString&, const QString&, const QString&, const QString&)
{
    EnviarTexto(QStringLiteral("CF0000TTTT00") + kCRLF);
    plat::Esperar(1000);
    plat::Esperar(2000);
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqRespProprio));
    plat::Esperar(2000);
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
}

bool TVOZaTEFDBanese::CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString&, int)
{
    VerificarTransacaoPagamento(AValor);
    IniciarTransacaoPropria();
    if (!Trocar(QLatin1Char('C'), AValor))
        return false;
    // The response must be built before ProcessarRespostaPagamento runs. Trocar returned true, so
    // the backup holds the answer of this payment.
    MontarResposta(LinhasComprovante(PrimeiraLinha(m_arqRespBkp)), QStringLiteral("CRT"), AValor, true);
    ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor);
    return true;
}

bool TVOZaTEFDBanese::ADM()
{
    if (!OnObtemInformacao)
        EventoNaoProgramado("OnObtemInformacao");
    IniciarTransacaoPropria();
    int item = -1;
    OnObtemInformacao(item);
    // A reprint sends nothing to the manager and prints the last answer saved for "C" or "L", so
    // it needs a backup from an earlier exchange.
    if (item == 1) {
        if (!TVOZaTEFDArquivo::ArquivoExiste(m_arqRespBkp)) {
            Componente()->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK,
                                     QStringLiteral("Não existe arquivo de resposta para imprimir"));
            return false;
        }
        ImprimirComprovante(LinhasComprovante(PrimeiraLinha(m_arqRespBkp)), true);
        return true;
    }
    if (item == 2 || item == 3) {
        const QChar funcao = item == 2 ? QLatin1Char('L') : QLatin1Char('M');
        if (!Trocar(funcao))
            return false;
        ImprimirComprovante(LinhasComprovante(PrimeiraLinha(item == 2 ? m_arqRespBkp : m_arqRespMovBkp)), true);
        return true;
    }
    // Choices other than 1 to 3, including an item the handler left at -1, send no request; the
    // response is built from the saved answer with a zero amount, and a missing backup raises the
    // file error.
    MontarResposta(LinhasComprovante(PrimeiraLinha(m_arqRespBkp)), QStringLiteral("ADM"), plat::Decimal(), true);
    return true;
}
