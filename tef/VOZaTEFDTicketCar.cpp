/*
 * Exchanges one request and its reply with an external payment program through files. CRT and ADM
 * build key-and-value lines; Trocar writes them, starts the program, waits for the return file,
 * then reads the return and the answer into m_retorno and m_resposta. Comprovante takes the
 * voucher out of m_resposta, so it is meaningful after a Trocar that gave true. A sale then goes
 * on through the base class's payment processing, while an administrative operation just prints
 * the voucher.
 */
#include "VOZaTEFDTicketCar.h"

#include "VOZaTEFD.h"

#include <Relogio.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <algorithm>

namespace {

using Arred = plat::Decimal::Arredondamento;

// Scales a value to a whole number with implied decimals, halves rounded up: 12.34 with factor 100
// gives "1234", and 1.005 gives 100.5, hence "101".
QString inteiro(const plat::Decimal& v, int fator)
{
    return (v * plat::Decimal(fator)).arredondado(0, Arred::MeioParaCima).paraTexto();
}

QString linha(const char* chave, const QString& valor)
{
    return QString::fromLatin1(chave) + QStringLiteral(" = ") + valor;
}

}  // namespace

TVOZaTEFDTicketCar::TVOZaTEFDTicketCar(QObject* AOwner)
    : TVOZaTEFDClassProprio(AOwner, TVOZaTEFDTipo::gpTicketCar),
      m_retorno(std::make_unique<TVOZaTEFDArquivo>()),
      m_resposta(std::make_unique<TVOZaTEFDArquivo>())
{
    // The request and the answer have the same file name, INTTCS.001; the TX and RX folders alone
    // tell them apart. The return file is INTTCS.RET, in RX.
    SetName(QStringLiteral("TicketCar"));
    SetArqTemp(QStringLiteral("C:\\TCS\\TX\\INTTCS.tmp"));
    SetArqReq(QStringLiteral("C:\\TCS\\TX\\INTTCS.001"));
    SetArqSTS(QStringLiteral("C:\\TCS\\RX\\INTTCS.RET"));
    SetArqResp(QStringLiteral("C:\\TCS\\RX\\INTTCS.001"));
    SetGPExeName(QStringLiteral("C:\\TCS\\tcs.exe"));
    SetResp(std::make_unique<TVOZaTEFDRespTicketCar>());
}

TVOZaTEFDTicketCar::~TVOZaTEFDTicketCar() = default;

std::unique_ptr<TVOZaTEFDResp> TVOZaTEFDTicketCar::NovaResposta() const
{
    return std::make_unique<TVOZaTEFDRespTicketCar>();
}

void TVOZaTEFDTicketCar::AtivarGP()
{
    // Trocar starts the program itself for each request, so there is no separate activation to
    // perform.
    throw EVOZaTEFDErro(QStringLiteral("TicketCar não pode ser ativado localmente"));
}

// Does nothing: this exchange has no confirmation request to send.
void TVOZaTEFDTicketCar::CNF(const QString&, const QString&, const QString&, const QString&)
{
}

QString TVOZaTEFDTicketCar::SegundosDoDia()
{
    // At 01:02:03 this gives "3723"; the count restarts from 0 at midnight, so a number can come
    // back on another day.
    return QString::number(QTime(0, 0).secsTo(plat::Agora().time()));
}

bool TVOZaTEFDTicketCar::Trocar(const QStringList& ALinhas)
{
    TVOZaTEFD* tefd = Componente();
    // Set up before the request is written, so the request file is removed on every way out, the
    // exceptions below included.
    const auto apagarRequisicao = qScopeGuard([&] { QFile::remove(VOZaTEFDCaminhoLocal(m_arqReqProprio)); });
    QString texto;
    for (const QString& l : ALinhas)
        texto += l + QStringLiteral("\r\n");
    // The request must be in place before the program starts, because the program is launched
    // without being told where to find it.
    EnviarTexto(texto);

    // Started straight, with an argument vector: no shell reads the name.
    const QString programa = VOZaTEFDCaminhoLocal(m_gpExeNameProprio);
    const QFileInfo info(programa);
    // Checked first so that a wrong path gives a clear error. The program's own folder is later
    // passed as its working directory.
    if (m_gpExeNameProprio.isEmpty() || !info.isFile() || !info.isExecutable())
        throw EVOZaTEFDErro(QStringLiteral("Programa do gerenciador não encontrado: %1").arg(m_gpExeNameProprio));
    QStringList argumentos;
    // The flag is read in every exchange, sales included, until the host clears it with
    // SetAtualizaPrecos.
    if (m_atualizaPrecos)
        argumentos << QStringLiteral("/A");
    if (!QProcess::startDetached(programa, argumentos, info.absolutePath()))
        throw EVOZaTEFDErro(QStringLiteral("Programa do gerenciador não encontrado: %1").arg(m_gpExeNameProprio));
    GravaLog(Name() + QStringLiteral(" Requisição: ") + ALinhas.value(0));

    bool interromper = false;
    AguardarArquivoProprio(m_arqSTSProprio, interromper);
    // Both are emptied before reading, so a failure from here on leaves no data of an earlier
    // exchange behind.
    m_retorno->Clear();
    m_resposta->Clear();
    // What is refused is set aside in its folder; the exchange fails with the reason.
    const auto recusar = [&](const QString& AArquivo, const EVOZaTEFDRecusado& e) {
        m_retorno->Clear();
        m_resposta->Clear();
        // The file is set aside while it still exists; the removals after it then clear the return
        // and answer names for the next exchange.
        PorDeLado(AArquivo, e.mensagem());
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqRespProprio));
    };
    try {
        m_retorno->LeArquivo(m_arqSTSProprio);
    } catch (const EVOZaTEFDArquivoExcessivo& e) {
        // A file over the size limit is deleted and its message shown, giving false; other
        // refusals keep the file aside and go on as exceptions.
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
        tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, e.mensagem());
        return false;
    } catch (const EVOZaTEFDRecusado& e) {
        recusar(m_arqSTSProprio, e);
        throw;
    }
    // A non-zero 517-000 means the manager rejected the request. The text of 517-001 is copied out
    // before m_retorno is cleared, as it is still needed for the message.
    if (m_retorno->LeInformacao(517, 0)->AsInteger() != 0) {
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
        const QString erro = m_retorno->LeInformacao(517, 1)->AsString().trimmed();
        GravaLog(Name() + QStringLiteral(" Retorno: ") + erro);
        m_retorno->Clear();
        tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, erro);
        return false;
    }
    if (!TVOZaTEFDArquivo::ArquivoExiste(m_arqRespProprio)) {
        m_retorno->Clear();
        return false;
    }
    try {
        m_resposta->LeArquivo(m_arqRespProprio);
        // Called for its check alone: a bad line count is refused here, while the answer file can
        // still be set aside, and not later in Comprovante.
        LinhasComprovante();
    } catch (const EVOZaTEFDArquivoExcessivo& e) {
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqRespProprio));
        QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
        tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, e.mensagem());
        return false;
    } catch (const EVOZaTEFDRecusado& e) {
        recusar(m_arqRespProprio, e);
        throw;
    }
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqSTSProprio));
    QFile::remove(VOZaTEFDCaminhoLocal(m_arqRespProprio));
    return true;
}

int TVOZaTEFDTicketCar::LinhasComprovante() const
{
    // Each counted line is one line of the voucher made: no more than the answer holds.
    const int maximo = std::min(m_resposta->Count(), TVOZaTEFDArquivo::LinhasMaximas);
    return TVOZaTEFDArquivo::Contagem(*m_resposta->LeLinha(514, 0), maximo,
                                      QStringLiteral("quantidade de linhas do comprovante"));
}

QStringList TVOZaTEFDTicketCar::Comprovante()
{
    // Lines are read from 515-001 to 515-n. A line of five characters, "ABC" with its quotes,
    // becomes ABC; one shorter than two characters becomes an empty line, so the voucher keeps its
    // n lines.
    QStringList r;
    const int n = LinhasComprovante();
    for (int i = 1; i <= n; ++i) {
        QString l = m_resposta->LeInformacao(515, i)->AsString();
        // One enclosing character at each end.
        l = l.size() >= 2 ? l.mid(1, l.size() - 2) : QString();
        r << l;
    }
    return r;
}

bool TVOZaTEFDTicketCar::CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString&, int)
{
    // Tested before the transaction begins, as calling an empty std::function throws.
    if (!OnObtemDadosVenda)
        EventoNaoProgramado("OnObtemDadosVenda");
    VerificarTransacaoPagamento(AValor);
    IniciarTransacaoPropria();
    // The handler fills these by reference; whatever it leaves alone goes out as 0 or empty.
    int numGNF = 0, numCOO = 0, numCNF = 0, codProduto = 0, indProdServ = 0, indISS = 0, posTotalizador = 0;
    QString codTCS, descricao;
    plat::Decimal quant, desconto, unitario;
    OnObtemDadosVenda(numGNF, numCOO, numCNF, codProduto, indProdServ, indISS, posTotalizador, codTCS, descricao,
                      quant, desconto, unitario);
    // Quantity, discount and total carry two implied decimals, the unit price three: 2.5 goes as
    // 250 and 5.799 as 5799. The 999-999 line closes the request.
    const QStringList req = {
        linha("500-000", QStringLiteral("CRT")),
        linha("501-000", SegundosDoDia()),
        linha("502-000", QString::number(m_numCaixa)),
        linha("503-000", QString::number(numGNF)),
        linha("504-000", QString::number(numCOO)),
        linha("505-000", QString::number(m_numLoja)),
        linha("506-000", codTCS),
        linha("507-000", inteiro(quant, 100)),
        linha("508-000", inteiro(desconto, 100)),
        linha("509-000", QString::number(codProduto)),
        linha("509-001", descricao),
        linha("510-000", inteiro(AValor, 100)),
        linha("518-000", QString::number(indProdServ)),
        linha("519-000", inteiro(unitario, 1000)),
        linha("520-000", QString::number(indISS)),
        linha("521-000", QString::number(numCNF)),
        linha("522-000", QString::number(posTotalizador)),
        linha("999-999", QStringLiteral("0")),
    };
    // The exception has no text: where the manager gave an error, Trocar has already shown it.
    if (!Trocar(req))
        throw EVOZaTEFDErro(QString());
    const QStringList comprovante = Comprovante();
    MontarResposta(comprovante, QStringLiteral("CRT"), AValor, false);
    // The answer's own lines go with it.
    for (const QString& l : m_resposta->Conteudo())
        Resp()->Conteudo()->AdicionarLinha(l);
    // Comes after the answer's lines are added, so that they are part of the content it reads.
    Resp()->ConteudoToProperty();
    ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor);
    return true;
}

bool TVOZaTEFDTicketCar::ADM()
{
    if (m_atualizaPrecos && !OnObtemListaProdutos)
        EventoNaoProgramado("OnObtemListaProdutos");
    IniciarTransacaoPropria();
    // For a price update the handler supplies the whole request, its first and last lines
    // included; nothing is added here. Otherwise three lines are enough.
    QStringList req;
    if (m_atualizaPrecos)
        OnObtemListaProdutos(req);
    else
        req = {linha("500-000", QStringLiteral("ADM")), linha("501-000", SegundosDoDia()),
               linha("999-999", QStringLiteral("0"))};
    if (!Trocar(req))
        throw EVOZaTEFDErro(QString());
    Resp()->Clear();
    ImprimirComprovante(Comprovante(), false);
    return true;
}
