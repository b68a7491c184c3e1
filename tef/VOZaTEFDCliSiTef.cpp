/*
 * Runs card, cheque, administrative and cancellation transactions through the CliSiTef library,
 * loaded at run time into a table of function pointers. Inicializar must come first: it loads and
 * configures the library. Each operation then goes through Executar, which starts the function,
 * holds the command-by-command dialogue with the library and, on success, prints or registers the
 * answer. The dialogue stores the library's fields in the response's content, from which
 * ConteudoToProperty fills the properties when the dialogue ends. FinalizarTransacao closes the
 * cycle by confirming or undoing in the library, steered by the flags that the dialogue left.
 */
#include "VOZaTEFDCliSiTef.h"

#include "VOZaTEFD.h"

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QDir>
#include <QFileInfo>
#include <QStringConverter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Field commands whose answer the operator types: the answer is card data, never logged.
bool ComandoDeCampo(int AComando)
{
    // ExecutarComando marks an answer as secret after asking for it, and ContinuarFuncaoSiTef
    // keeps the mark for these commands alone, so a new command that asks for card data has to be
    // added here as well.
    return AComando == 30 || AComando == 31 || AComando == 34 || AComando == 35 || AComando == 41;
}

// Fields of the response whose values are card data (card number, its expiry, the holder's name).
bool CampoSigiloso(int AIdentificacao)
{
    return AIdentificacao == 502 || AIdentificacao == 1002 || AIdentificacao == 1003;
}

// The data of a direct send for the log: from the card's offset (0-based) to the end every character
// is a "*", so that no digit of the card nor of what follows it (its expiry, a track) reaches the
// log; the length stays, as support reads it. An offset outside the data masks all of it.
QString SemCartao(const QString& ADados, int AOffsetCartao)
{
    // With offset 3, "ABC1234" becomes "ABC****"; with offset -1 or 8 it becomes seven asterisks.
    // An offset equal to the length is inside the range and masks nothing, since no character
    // follows it.
    const qsizetype inicio = AOffsetCartao >= 0 && AOffsetCartao <= ADados.size() ? AOffsetCartao : 0;
    return ADados.left(inicio) + QString(ADados.size() - inicio, QLatin1Char('*'));
}

// Turns the two line break marks used in the library's messages, "@" and the character pair "/n",
// into real line feeds: "A@B/nC" shows as three lines.
QString Formatado(QString ATexto)
{
    ATexto.replace(QLatin1Char('@'), QLatin1Char('\n'));
    ATexto.replace(QStringLiteral("/n"), QStringLiteral("\n"));
    return ATexto;
}

// A text for the library: Windows-1252, zero-terminated, cut to the answer limit.
QByteArray Ansi(const QString& ATexto)
{
    // The cut is made on the converted bytes, not on characters, because ContinuarFuncaoSiTef
    // copies the result straight into its exchange buffer and has no other bound on the length.
    return plat::TextoParaAnsi(ATexto).left(clisitef::kTamanhoResposta);
}

// Amounts cross the library as "1.234,50", whatever the machine's locale.
QString ValorTexto(const plat::Decimal& AValor)
{
    // Half a cent rounds up, so 0.125 goes out as "0,13"; the thousands are grouped with a point.
    return AValor.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima).paraTextoBrasil(2, true);
}

}  // namespace

// ---- the response --------------------------------------------------------------------------------------------

TVOZaTEFDRespCliSiTef::TVOZaTEFDRespCliSiTef()
{
    TipoGP = TVOZaTEFDTipo::gpCliSiTef;
}

// Stores one field received from the library. Fields that can come several times in one
// transaction get the next free sequence, so that the bills of a payment list stay apart; the
// others are written at sequence 0. ConteudoToProperty depends on this numbering when it reads the
// fields of bill number t at sequence t.
void TVOZaTEFDRespCliSiTef::GravaInformacao(int AIdentificacao, const QString& AInformacao)
{
    int sequencia = 0;
    if (AIdentificacao == 141 || AIdentificacao == 142 || (AIdentificacao >= 600 && AIdentificacao <= 607) ||
        (AIdentificacao >= 611 && AIdentificacao <= 624)) {
        sequencia = Conteudo()->SequenciaLivre(AIdentificacao);
    }
    QString escapado;
    for (const char c : plat::TextoParaAnsi(AInformacao)) {
        const auto b = static_cast<unsigned char>(c);
        // Control and accented bytes are written as a backslash, a lower-case x and two
        // hexadecimal digits, so a receipt with many lines stays on one content line: a line feed
        // becomes "\x0A". Desescapar looks for exactly this form.
        if (b < 32 || b > 127)
            escapado += QStringLiteral("\\x") + QStringLiteral("%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
        else
            escapado += QLatin1Char(c);
    }
    Conteudo()->GravaInformacao(AIdentificacao, sequencia, escapado);
}

// Reverses the escape of GravaInformacao. It works on Windows-1252 bytes and converts to text only
// at the end, because each escape stands for one byte: "A\x0AB" gives A, a line feed and B.
QString TVOZaTEFDRespCliSiTef::Desescapar(const QString& AValor)
{
    QByteArray r;
    const QByteArray a = plat::TextoParaAnsi(AValor);
    for (int i = 0; i < a.size(); ++i) {
        // An escape needs all four characters; one cut short at the end of the value, or with
        // digits that are not hexadecimal, is kept as plain text.
        if (a[i] == '\\' && i + 3 < a.size() && a[i + 1] == 'x') {
            bool ok = false;
            const int b = a.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                r += char(b);
                // Three characters are skipped here and the loop's own step skips the fourth.
                i += 3;
                continue;
            }
        }
        r += a[i];
    }
    return plat::AnsiParaTexto(r);
}

// Rebuilds the properties from the stored content in two passes: first each line is translated by
// its field number, then the instalments are worked out. The instalments have to wait, since they
// need the final total, the number of instalments, the NSU and the host date, whose lines may come
// in any order.
void TVOZaTEFDRespCliSiTef::ConteudoToProperty()
{
    using Arred = plat::Decimal::Arredondamento;
    // The total is a running sum and the debit and credit marks only ever turn on below, so
    // without this reset a second call on the same content would count the amounts twice.
    ValorTotal = plat::Decimal();
    ImagemComprovante1aVia().clear();
    ImagemComprovante2aVia().clear();
    Debito = Credito = Digitado = false;
    TVOZaTEFDArquivo* c = Conteudo();
    const auto info = [c](int id, int seq) { return c->LeInformacao(id, seq); };
    // An empty value gives no lines instead of one empty line; otherwise a missing receipt would
    // count as one line long and ProcessarResposta would try to print it.
    const auto linhas = [](const QString& v) {
        QString t = v;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    };
    for (int i = 0; i < c->Count(); ++i) {
        TVOZaTEFDLinha* l = c->Linha(i);
        const int id = l->Identificacao();
        const int seq = l->Sequencia();
        TVOZaInformacao* inf = l->Informacao();
        const QString armazenado = inf->AsString();
        // Both forms are kept at hand: the stored text with its escapes, used where it is copied
        // as it stands, and the decoded one for texts that may hold accents or line breaks.
        const QString valor = Desescapar(armazenado);
        // Number 899 holds the client's own data, not the library's: sequences 100 to 103 are
        // written by IniciarFuncaoSiTef before the dialogue starts. They are handled apart so that
        // they never reach the switch on the library's fields.
        if (id == 899) {
            switch (seq) {
            case 1: SetCNFEnviadoInterno(armazenado.toUpper() == QLatin1String("S")); break;
            case 2: SetIndiceFPG_ECFInterno(armazenado); break;
            case 3: SetOrdemPagamentoInterno(inf->AsInteger()); break;
            case 100: Header = valor; break;
            case 101: ID = inf->AsInteger(); break;
            case 102: DocumentoVinculado = valor; break;
            case 103: ValorTotal += inf->AsFloat(); break;
            case 500: IdPagamento = inf->AsInteger(); break;
            case 501: IdRespostaFiscal = inf->AsInteger(); break;
            default: break;
            }
            continue;
        }
        switch (id) {
        case 29: Digitado = valor == QLatin1String("True"); break;
        case 100: {
            ModalidadePagto = valor;
            // The first two digits tell debit (1) from credit (2), the next two the form of
            // payment. "0203" is credit in instalments by the administrator (parcADM,
            // opParcelado); "0100" is debit at sight. A value without the second pair reads as 0,
            // which is also at sight.
            const int tipo = valor.mid(0, 2).toInt();
            Debito = Debito || tipo == 1;
            Credito = Credito || tipo == 2;
            const int n = valor.mid(2, 2).toInt();
            if (n == 2)
                ParceladoPor = TVOZaTEFDRespParceladoPor::parcLoja;
            else if (n == 3)
                ParceladoPor = TVOZaTEFDRespParceladoPor::parcADM;
            TipoOperacao = n == 0   ? TVOZaTEFDRespTipoOperacao::opAvista
                           : n == 1 ? TVOZaTEFDRespTipoOperacao::opPreDatado
                           : n == 2 || n == 3 ? TVOZaTEFDRespTipoOperacao::opParcelado
                                              : TVOZaTEFDRespTipoOperacao::opOutras;
            break;
        }
        case 101: ModalidadeExtenso = valor; break;
        case 102: ModalidadePagtoDescrita = valor; break;
        case 105:
            DataHoraTransacaoComprovante = inf->AsTimeStampSQL();
            // The one time received fills all three properties; the host time is also the base of
            // the due dates when the library sends none.
            DataHoraTransacaoHost = DataHoraTransacaoLocal = DataHoraTransacaoComprovante;
            break;
        case 120: Autenticacao = valor; break;
        case 121: ImagemComprovante1aVia() = linhas(valor); break;
        case 122: ImagemComprovante2aVia() = linhas(valor); break;
        case 123: TipoTransacao = inf->AsInteger(); break;
        case 130:
            Saque = inf->AsFloat();
            // The total starts from the amount requested (899, sequence 103), gains the withdrawal
            // here and loses the discount in field 4029: 100.00 with a withdrawal of 50.00 and a
            // discount of 10.00 ends as 140.00.
            ValorTotal += Saque;
            break;
        case 131: Instituicao = valor; break;
        case 132: CodigoBandeiraPadrao = valor; break;
        case 134: NSU = valor; break;
        case 135: CodigoAutorizacaoTransacao = armazenado; break;
        case 136: BIN = armazenado; break;
        case 139: ValorEntradaCDC = inf->AsFloat(); break;
        // Sequence 0 alone feeds this property; the instalment loop below reads the same field at
        // sequences 1 and up as due dates.
        case 140: if (seq == 0) DataEntradaCDC = inf->AsDate(); break;
        case 156: Rede = valor; break;
        case 501: TipoPessoa = inf->AsInteger() == 0 ? QLatin1Char('J') : QLatin1Char('F'); break;
        case 502: DocumentoPessoa = valor; break;
        case 504: TaxaServico = inf->AsFloat(); break;
        case 505:
        case 511: QtdParcelas = ParcelasDe(*l); break;
        case 506: DataPreDatado = inf->AsDate(); break;
        case 515: DataHoraTransacaoCancelada = QDateTime(inf->AsDate(), QTime(0, 0)); break;
        case 516: NSUTransacaoCancelada = valor; break;
        case 527: DataVencimento = inf->AsDate(); break;
        case 589: CodigoOperadoraCelular = valor; break;
        case 590: NomeOperadoraCelular = valor; break;
        case 591: ValorRecargaCelular = inf->AsFloat(); break;
        case 592: NumeroRecargaCelular = valor; break;
        case 607: {
            // The value of this field is the number of the bill, and it serves as the sequence
            // under which the bill's other fields are looked up. Bill 1 empties the list first, so
            // that processing the content again does not duplicate the bills.
            const int t = inf->AsInteger();
            if (t == 1)
                CorrespBancarios()->Clear();
            auto cb = std::make_unique<TVOZaTEFDRespCB>();
            cb->DataVencimento = info(600, t)->AsDate();
            cb->ValorPago = info(601, t)->AsFloat();
            cb->ValorOriginal = info(602, t)->AsFloat();
            cb->Acrescimo = info(603, t)->AsFloat();
            cb->Desconto = info(604, t)->AsFloat();
            cb->DataPagamento = info(605, t)->AsDate();
            cb->NSUTransacaoCB = info(611, t)->AsString();
            cb->TipoDocumento = info(612, t)->AsInteger();
            cb->NSUCancelamento = info(623, t)->AsString();
            cb->Documento = info(624, t)->AsString();
            CorrespBancarios()->Add(std::move(cb));
            break;
        }
        case 609: CorrespBancarios()->TotalTitulos = inf->AsFloat(); break;
        case 610: CorrespBancarios()->TotalTitulosNaoPago = inf->AsFloat(); break;
        case 613:
            CMC7 = valor;
            Cheque = valor.mid(20, 6);
            break;
        case 626: Banco = valor; break;
        case 627: Agencia = valor; break;
        case 628: AgenciaDC = valor; break;
        case 629: Conta = valor; break;
        case 630: ContaDC = valor; break;
        case 950: NFCeSAT().CNPJCredenciadora = armazenado; break;
        case 951: NFCeSAT().Bandeira = armazenado; break;
        case 952: NFCeSAT().Autorizacao = armazenado; break;
        case 953: NFCeSAT().CodCredenciadora = armazenado; break;
        case 1002: NFCeSAT().DataExpiracao = armazenado; break;
        case 1003: NFCeSAT().DonoCartao = armazenado; break;
        case 1190: NFCeSAT().UltimosQuatroDigitos = armazenado; break;
        case 4029:
            Desconto = inf->AsFloat();
            ValorTotal -= Desconto;
            break;
        default: break;
        }
    }
    // The longer of the two copies counts, so a receipt sent in only one of them is still printed
    // by ProcessarResposta.
    QtdLinhasComprovante = int(std::max(ImagemComprovante1aVia().size(), ImagemComprovante2aVia().size()));

    // The list is emptied even when there are no instalments, so none of an earlier answer remain.
    Parcelas()->Clear();
    if (QtdParcelas > 0) {
        // Share for instalments that come without an amount. 100.00 in three gives 33.33 each, and
        // the last one takes what is left, 33.34, so that the sum always matches the total.
        const plat::Decimal padrao = ValorTotal.dividido(plat::Decimal(QtdParcelas), 2, Arred::MeioParaPar);
        plat::Decimal dados;
        for (int i = 1; i <= QtdParcelas; ++i) {
            auto p = std::make_unique<TVOZaTEFDRespParcela>();
            if (i == 1) {
                p->Vencimento = info(140, 1)->AsDate();
                p->Valor = info(524, 1)->AsFloat();
            } else {
                const QDate base = info(140, i)->AsDate();
                // Without a valid base date the due date stays invalid on purpose, which lets the
                // 30-day rule below fill it in.
                p->Vencimento = base.isValid() ? base.addDays(info(508, i)->AsInteger()) : QDate();
                p->Valor = info(525, i)->AsFloat();
            }
            p->NSUParcela = NSU;
            // Missing due dates fall every 30 days after the host date: for a transaction of 1
            // March, the first on 31 March and the second on 30 April.
            if (!p->Vencimento.isValid())
                p->Vencimento = DataHoraTransacaoHost.date().addDays(30 * i);
            // Only a missing, zero or negative amount is replaced. Amounts the library did send
            // are added to the same running sum, so the last instalment makes up for them too.
            if (p->Valor <= plat::Decimal(0))
                p->Valor = i == QtdParcelas ? ValorTotal - dados : padrao;
            dados += p->Valor;
            Parcelas()->Add(std::move(p));
        }
    }
}

// ---- the client ----------------------------------------------------------------------------------------------

TVOZaTEFDCliSiTef::TVOZaTEFDCliSiTef(QObject* AOwner) : TVOZaTEFDClass(AOwner, TVOZaTEFDTipo::gpCliSiTef)
{
    // The file names held by the base class are emptied, since requests and answers here pass
    // through library calls and not through exchange files.
    m_arqReq.clear();
    m_arqResp.clear();
    m_arqSTS.clear();
    m_arqTmp.clear();
    m_gpExeName.clear();
    SetName(QStringLiteral("CliSiTef"));
    SetResp(std::make_unique<TVOZaTEFDRespCliSiTef>());
}

TVOZaTEFDCliSiTef::~TVOZaTEFDCliSiTef()
{
    DescarregarBiblioteca();
}

// The cast is unchecked and relies on the constructor, which installs a response of this type;
// replacing the response by one of another type would break each caller.
TVOZaTEFDRespCliSiTef* TVOZaTEFDCliSiTef::RespCliSiTef() const
{
    return static_cast<TVOZaTEFDRespCliSiTef*>(Resp());
}

// The number of copies asked for is ignored and fixed at two, matching the two receipt images that
// the response holds.
void TVOZaTEFDCliSiTef::SetNumVias(int)
{
    TVOZaTEFDClass::SetNumVias(2);
}

// Without a document set by the program the current time stands in, so 14:05:09 gives "140509".
// Two calls can therefore give different numbers: read it once per transaction and keep the
// result, as IniciarFuncaoSiTef does.
QString TVOZaTEFDCliSiTef::DocumentoFiscal() const
{
    return m_documentoFiscal.isEmpty() ? plat::Agora().toString(QStringLiteral("hhmmss")) : m_documentoFiscal;
}

// The date and time set by the program win; otherwise the clock is read at each call.
QDateTime TVOZaTEFDCliSiTef::DataHoraFiscal() const
{
    return m_dataHoraFiscal.isValid() ? m_dataHoraFiscal : plat::Agora();
}

QString TVOZaTEFDCliSiTef::ArquivoBiblioteca() const
{
    const QString nome = QString::fromLatin1(clisitef::kArquivo);
    if (m_pathDLL.isEmpty())
        return nome;
    // A folder given with or without its final slash leads to the same path.
    return m_pathDLL.endsWith(QLatin1Char('/')) ? m_pathDLL + nome : m_pathDLL + QLatin1Char('/') + nome;
}

void TVOZaTEFDCliSiTef::CarregarBiblioteca()
{
    // A relative folder would take the library from wherever the program stands.
    if (!m_pathDLL.isEmpty() && !QDir::isAbsolutePath(m_pathDLL))
        throw EVOZaTEFDErro(QStringLiteral("Caminho da biblioteca deve ser absoluto: %1").arg(m_pathDLL));
    // The order must be that of clisitef::kNomes, position by position. The casts remove the
    // types, so the compiler would not notice a swap, and a function would then be called with the
    // parameters of another.
    void** entradas[10] = {
        reinterpret_cast<void**>(&m_fn.configura),           reinterpret_cast<void**>(&m_fn.inicia),
        reinterpret_cast<void**>(&m_fn.continua),            reinterpret_cast<void**>(&m_fn.finaliza),
        reinterpret_cast<void**>(&m_fn.mensagemPinPad),      reinterpret_cast<void**>(&m_fn.quantidadePendentes),
        reinterpret_cast<void**>(&m_fn.validaCodigoBarras),  reinterpret_cast<void**>(&m_fn.enviaRecebeDireto),
        reinterpret_cast<void**>(&m_fn.presencaPinPad),      reinterpret_cast<void**>(&m_fn.dadoPinPad)};
    // Entries already found are kept, so calling again after a failure goes on from the first one
    // missing. The library itself is opened when the first missing entry needs it, and a failure
    // to open it is reported through the name of that function.
    for (int i = 0; i < 10; ++i) {
        if (*entradas[i])
            continue;
        void* simbolo = nullptr;
        if (m_biblioteca.Carregada() || m_biblioteca.Carregar(ArquivoBiblioteca()))
            simbolo = m_biblioteca.Procurar(clisitef::kNomes[i]);
        if (!simbolo)
            throw EVOZaTEFDErro(QStringLiteral("Erro ao carregar a função:%1 de: %2")
                                    .arg(QLatin1String(clisitef::kNomes[i]), QLatin1String(clisitef::kArquivo)));
        *entradas[i] = simbolo;
    }
}

void TVOZaTEFDCliSiTef::DescarregarBiblioteca()
{
    // The table is emptied before the library is released, so no pointer into unloaded code
    // remains; a later call then stops in Exigir with a proper error.
    m_fn = EntradasBiblioteca();
    m_biblioteca.Liberar();
}

// Gives the text for a configuration result. Inicializar takes an empty text as success, so a code
// that has to stop the initialisation must be listed here.
QString TVOZaTEFDCliSiTef::MensagemConfiguracao(int AResultado)
{
    switch (AResultado) {
    case 1: return QStringLiteral("Endereço IP inválido ou não resolvido");
    case 2: return QStringLiteral("Código da loja inválido");
    case 3: return QStringLiteral("Código de terminal inválido");
    case 6: return QStringLiteral("Erro na inicialização do TCP/IP");
    case 7: return QStringLiteral("Falta de memória");
    case 8: return QStringLiteral("Não encontrou a CliSiTef ou ela está com problemas");
    case 10:
        return QStringLiteral("Erro de acesso na pasta CliSiTef (possível falta de permissão para escrita) \r\n"
                              "ou o PinPad não está devidamente configurado no arquivo CliSiTef.ini \r\n"
                              "ou parâmetros IdLoja e IdTerminal inválidos");
    case 11: return QStringLiteral("Dados inválidos passados pela automação.");
    case 12: return QStringLiteral("Modo seguro não ativo (possível falta de configuração no servidor SiTef do arquivo .cha).");
    case 13: return QStringLiteral("Caminho da DLL inválido (o caminho completo das bibliotecas está muito grande).");
    default: return QString();
    }
}

// Tells whether the program can handle an amount changed by the library: it needs a software house
// name, a handler for the subtotal and payments that are not registered automatically. The
// configuration text and the restrictions of each sale both ask this, so that they agree with each
// other.
bool TVOZaTEFDCliSiTef::PodeAjustarValor() const
{
    const TVOZaTEFD* tefd = Componente();
    return !tefd->Identificacao().SoftwareHouse().isEmpty() && bool(tefd->OnComandaECFSubtotaliza) &&
           !tefd->AutoEfetuarPagamento();
}

// Builds the parameter text for the library: the additional parameters in one pair of brackets
// separated by semicolons, then a second pair with the two CNPJs. Two parameters A=1 and B=2 give
// "[A=1;B=2]"; none gives "[]".
QString TVOZaTEFDCliSiTef::TextoConfiguracao()
{
    const auto valorDe = [this](const QString& nome) -> int {
        // The name is compared up to the equals sign and without regard to case, and the first
        // match wins; -1 means that the parameter is not there.
        for (int i = 0; i < ParametrosAdicionais.size(); ++i)
            if (ParametrosAdicionais[i].section(QLatin1Char('='), 0, 0).compare(nome, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // The port is written into the parameter list itself, over an existing entry if there is one,
    // so that initialising again does not repeat it. A port of zero or less leaves the list as the
    // program set it.
    if (PortaPinPad > 0) {
        const QString linha = QStringLiteral("PortaPinPad=%1").arg(PortaPinPad);
        const int i = valorDe(QStringLiteral("PortaPinPad"));
        if (i >= 0)
            ParametrosAdicionais[i] = linha;
        else
            ParametrosAdicionais << linha;
    }
    QStringList linhas = ParametrosAdicionais;
    const int cielo = valorDe(QStringLiteral("VersaoAutomacaoCielo"));
    // This entry goes only into the local copy and is worked out again each time. The name takes
    // exactly eight characters before the "10": "Loja" is filled with four spaces and
    // "MinhaEmpresa" is cut to "MinhaEmp".
    if ((cielo < 0 || ParametrosAdicionais[cielo].section(QLatin1Char('='), 1).isEmpty()) && PodeAjustarValor())
        linhas << QStringLiteral("VersaoAutomacaoCielo=") +
                      Componente()->Identificacao().SoftwareHouse().leftJustified(8, QLatin1Char(' '), true) +
                      QStringLiteral("10");
    QString texto = QLatin1Char('[') + linhas.join(QLatin1Char('\n')).trimmed().replace(QLatin1Char('\n'), QLatin1Char(';')) +
                    QLatin1Char(']');
    // The second pair of brackets is added only when both numbers are known; one alone is not
    // sent.
    if (!CNPJEstabelecimento.isEmpty() && !CNPJSoftwareHouse.isEmpty())
        texto += QStringLiteral("[ParmsClient=1=") + CNPJEstabelecimento + QStringLiteral(";2=") + CNPJSoftwareHouse +
                 QLatin1Char(']');
    return texto;
}

// Prepares the client once; later calls return at once. Any failure raises before the client is
// marked as initialised, so the next call goes through all the steps again.
void TVOZaTEFDCliSiTef::Inicializar()
{
    if (Inicializado())
        return;
    // Both handlers are checked before anything is loaded, because ExecutarComando calls them
    // without testing and an absent one would otherwise show up in the middle of a transaction.
    if (!OnExibeMenu)
        throw EVOZaTEFDErro(QStringLiteral("Evento \"OnExibeMenu\" não programado"));
    if (!OnObtemCampo)
        throw EVOZaTEFDErro(QStringLiteral("Evento \"OnObtemCampo\" não programado"));
    CarregarBiblioteca();
    const QString parametros = TextoConfiguracao();
    GravaLog(QStringLiteral("*** ConfiguraIntSiTefInterativoEx. EnderecoIP: ") + EnderecoIP +
             QStringLiteral(" CodigoLoja: ") + CodigoLoja + QStringLiteral(" NumeroTerminal: ") + NumeroTerminal +
             QStringLiteral(" Resultado: 0") + QStringLiteral(" ParametrosAdicionais: ") + parametros);
    const int resultado = m_fn.configura(Ansi(EnderecoIP).constData(), Ansi(CodigoLoja).constData(),
                                         Ansi(NumeroTerminal).constData(), 0, Ansi(parametros).constData());
    const QString erro = MensagemConfiguracao(resultado);
    if (!erro.isEmpty())
        throw EVOZaTEFDErro(erro);
    GravaLog(Name() + QStringLiteral(" Inicializado CliSiTEF"));
    // Pending transactions are dealt with after the library is configured, since settling them may
    // need it, and before the client counts as initialised.
    VerificarTransacoesPendentesClass(true);
    MarcarInicializado(true);
}

void TVOZaTEFDCliSiTef::DesInicializar()
{
    DescarregarBiblioteca();
    TVOZaTEFDClass::DesInicializar();
}

void TVOZaTEFDCliSiTef::AtivarGP()
{
    throw EVOZaTEFDErro(QStringLiteral("CliSiTef não pode ser ativado localmente"));
}

// Nothing is checked here; when the library is not loaded, the call that needs it raises through
// Exigir.
void TVOZaTEFDCliSiTef::VerificaAtivo() {}

// ---- direct functions ----------------------------------------------------------------------------------------

namespace {

// Returns the function pointer it is given, or raises when the library has not been loaded, so
// that no call goes through a null pointer.
template <class F>
F Exigir(F AFuncao)
{
    if (!AFuncao)
        throw EVOZaTEFDErro(QStringLiteral("CliSiTEF não inicializado"));
    return AFuncao;
}

}  // namespace

int TVOZaTEFDCliSiTef::DefineMensagemPermanentePinPad(const QString& Mensagem)
{
    return Exigir(m_fn.mensagemPinPad)(Ansi(Mensagem).constData());
}

int TVOZaTEFDCliSiTef::ObtemQuantidadeTransacoesPendentes(const QDate& Data, const QString& CupomFiscal)
{
    return Exigir(m_fn.quantidadePendentes)(Data.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(),
                                            Ansi(CupomFiscal).constData());
}

int TVOZaTEFDCliSiTef::ValidaCampoCodigoEmBarras(const QString& Dados, int& Tipo)
{
    const auto f = Exigir(m_fn.validaCodigoBarras);
    GravaLog(QStringLiteral("ValidaCodigoEmBarras -> Dados:") + Dados, true);
    // The library writes 16 bits, so it gets a variable of that size, and the value is widened to
    // the caller's int afterwards.
    int16_t tipo = 0;
    const int r = f(Ansi(Dados).constData(), &tipo);
    Tipo = tipo;
    return r;
}

bool TVOZaTEFDCliSiTef::VerificaPresencaPinPad()
{
    const auto f = Exigir(m_fn.presencaPinPad);
    GravaLog(QStringLiteral("VerificaPresencaPinpad"), true);
    // Only 1 means present; every other result, errors included, counts as absent.
    return f() == 1;
}

// Sends data straight to the server without the dialogue. The result is passed on as the library
// gave it and is also read as the number of bytes received, while the server's own response code
// comes back in CodigoResposta.
int TVOZaTEFDCliSiTef::EnviaRecebeSiTefDireto(int RedeDestino, int FuncaoSiTef, int OffsetCartao,
                                              const QString& DadosTx, QString& DadosRx, int& CodigoResposta,
                                              int TempoEsperaRx, const QString& CuponFiscal, bool Confirmar)
{
    const auto f = Exigir(m_fn.enviaRecebeDireto);
    const QDateTime agora = plat::Agora();
    const QByteArray data = agora.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray hora = agora.toString(QStringLiteral("HHmmss")).toLatin1();
    GravaLog(QStringLiteral("EnviaRecebeSiTefDireto -> Rede:%1, Funcao:%2, OffSetCartao:%3, DadosTX:%4, TimeOut%5 "
                            "Cupom:%6, %7")
                 .arg(RedeDestino).arg(FuncaoSiTef).arg(OffsetCartao).arg(SemCartao(DadosTx, OffsetCartao)).arg(TempoEsperaRx)
                 .arg(CuponFiscal, Confirmar ? QStringLiteral("Confirmar") : QStringLiteral("NAO Confirmar")),
             true);
    std::vector<char> area(clisitef::kTamanhoArea, 0);
    const QByteArray tx = Ansi(DadosTx);
    int16_t codigo = 0;
    // The length sent includes the terminating zero, and the numbers are narrowed to the 16 bits
    // of the library's signature, so values beyond that range do not pass unchanged.
    const int r = f(int16_t(RedeDestino), int16_t(FuncaoSiTef), int16_t(OffsetCartao), tx.constData(),
                    int(tx.size()) + 1, area.data(), clisitef::kTamanhoDeclarado, &codigo, int16_t(TempoEsperaRx),
                    Ansi(CuponFiscal).constData(), data.constData(), hora.constData(), Ansi(Operador).constData(),
                    Confirmar ? 1 : 0);
    // A negative result, an error, becomes length 0 and gives an empty text; one larger than the
    // declared size is held to it. Within that length the text also ends at the first zero.
    const int n = qBound(0, r, clisitef::kTamanhoDeclarado);
    const char* zero = static_cast<const char*>(std::memchr(area.data(), 0, size_t(n)));
    DadosRx = TextoRecebido(area.data(), zero ? int(zero - area.data()) : n);
    while (DadosRx.endsWith(QLatin1Char(' ')))
        DadosRx.chop(1);
    CodigoResposta = codigo;
    return r;
}

// Asks the customer to type a CPF (1), a CNPJ (2) or a mobile number (3) on the PIN pad and
// returns the digits alone. An unknown type returns an empty text without calling the library, and
// so does a call that fails, so the caller cannot tell the two apart.
QString TVOZaTEFDCliSiTef::ObtemDadoPinPadDiretoEx(int Tipo_Doc, const QString& ChaveAcesso,
                                                   const QString& Identificador)
{
    const auto f = Exigir(m_fn.dadoPinPad);
    const char* entrada = nullptr;
    switch (Tipo_Doc) {
    case 1:
        entrada = "011111DIGITE O CPF                    CONFIRME O CPF  |xxx.xxx.xxx-xx  ";
        break;
    case 2:
        entrada = "020808INFORME CNPJ P1                 CONFIRME P1     |xx.xxx.xxx      "
                  "0606INFORME CNPJ P2                 CONFIRME P2     |xxxx-xx         ";
        break;
    case 3:
        entrada = "011111NUMERO CELULAR                  CONFIRME NUMERO |(xx) xxxxx-xxxx  ";
        break;
    default:
        return QString();
    }
    // A CNPJ's answer runs to offset 19: its area is larger than the other kinds'.
    const int tamanho = Tipo_Doc == 2 ? 20 : 14;
    std::vector<char> saida(size_t(tamanho) + 1, 0);
    if (f(Ansi(ChaveAcesso).constData(), Ansi(Identificador).constData(), entrada, saida.data(), tamanho) != 0)
        return QString();
    // Read inside the whole area (the byte past the size given included), up to its first zero.
    const char* zero = static_cast<const char*>(std::memchr(saida.data(), 0, saida.size()));
    const QString texto = TextoRecebido(saida.data(), zero ? int(zero - saida.data()) : int(saida.size()));
    if (Tipo_Doc == 2) {
        // The CNPJ is typed in two parts, of eight and six digits. After the four leading
        // characters come the first part, two characters in between that are removed here, and the
        // second part, leaving the 14 digits.
        QString r = texto.mid(4, 16);
        return r.remove(8, 2);
    }
    // Eleven characters from offset 4 end at offset 14, which is the byte past the size of 14
    // given to the library; this is why the whole area was read above.
    return texto.mid(4, 11);
}

// ---- the dialogue --------------------------------------------------------------------------------------------

QString TVOZaTEFDCliSiTef::TextoRecebido(const char* AArea, int ATamanho) const
{
    const QByteArray bytes(AArea, ATamanho);
    // UTF-8 is tried first when the program asked for it, and bytes that are not valid UTF-8 are
    // read as Windows-1252 instead. The single byte E7 before a plain letter is such a case and
    // comes out as "ç".
    if (UsaUTF8) {
        auto decodificador = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = decodificador.decode(bytes);
        if (!decodificador.hasError())
            return texto;
    }
    return plat::AnsiParaTexto(bytes);
}

// Starts a function in the library and returns its code: 10000 means that the dialogue must
// follow, and any other value ends the operation there. The previous answer is replaced by the
// client's own 899 lines, which identify the transaction for the rest of its life.
int TVOZaTEFDCliSiTef::IniciarFuncaoSiTef(int Funcao, const QString& Header, const plat::Decimal& Valor,
                                          const QString& Documento, const QString& ARestricoes)
{
    const auto f = Exigir(m_fn.inicia);
    // The document is settled once and used for the request, the library and the response alike;
    // asking DocumentoFiscal again could give another time, and the transaction would later be
    // finalised under the wrong number.
    const QString documento = Documento.isEmpty() ? DocumentoFiscal() : Documento;
    Req()->SetDocumentoVinculado(documento);
    Req()->SetValorTotal(Valor);
    // Only one dialogue may be open at a time; TerminarDialogo clears this state when the dialogue
    // ends.
    if (AguardandoResposta())
        throw EVOZaTEFDErro(QStringLiteral("Requisição anterior não concluida"));
    // For card and cheque sales the treatment mark is added when the program can handle a changed
    // amount, and not repeated if the caller already included it.
    QString restricoes = ARestricoes;
    const QString tratamento = QStringLiteral("{TipoTratamento=4}");
    if (!restricoes.contains(tratamento) && (Header == QLatin1String("CRT") || Header == QLatin1String("CHQ")) &&
        PodeAjustarValor())
        restricoes += tratamento;
    m_iniciouRequisicao = true;
    const QDateTime quando = DataHoraFiscal();
    const QString data = quando.toString(QStringLiteral("yyyyMMdd"));
    const QString hora = quando.toString(QStringLiteral("HHmmss"));
    const QString valor = ValorTexto(Valor);
    // The list of finalised documents belongs to one transaction. Without emptying it, a new
    // transaction under the same document number would never be confirmed or undone by
    // FinalizarTransacao.
    m_documentosProcessados.clear();
    GravaLog(QStringLiteral("*** IniciaFuncaoSiTefInterativo. Modalidade: %1 Valor: %2 Documento: %3 Data: %4 "
                            "Hora: %5 Operador: %6 Restricoes: %7")
                 .arg(QString::number(Funcao), valor, documento, data, hora, Operador, restricoes));
    const int resultado = f(Funcao, Ansi(valor).constData(), Ansi(documento).constData(), data.toLatin1().constData(),
                            hora.toLatin1().constData(), Ansi(Operador).constData(), Ansi(restricoes).constData());
    // The old answer is dropped even when the library refused to start, so nothing of it can be
    // taken for the new transaction.
    Resp()->Clear();
    const int id = ProximoIDSeq();
    TVOZaTEFDArquivo* c = Resp()->Conteudo();
    c->GravaInformacao(899, 100, Header);
    c->GravaInformacao(899, 101, QString::number(id));
    c->GravaInformacao(899, 102, documento);
    // This line holds cents, so an amount of 10.50 is stored as 1050; ConteudoToProperty starts
    // the total from it.
    const plat::Decimal centavos = (Valor * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima);
    c->GravaInformacao(899, 103, centavos.paraTexto());
    Resp()->TipoGP = TVOZaTEFDTipo::gpCliSiTef;
    return resultado;
}

// Carries out one command of the library: it stores a field, shows or removes a message, or asks
// the operator something. The outcome goes back through the reference parameters, which
// ContinuarFuncaoSiTef turns into the next answer: ADigitado false or AInterromper true ends the
// transaction, and AVoltarMenu goes back one step.
void TVOZaTEFDCliSiTef::ExecutarComando(int AComando, int ATipoCampo, int AMinimo, int AMaximo, const QString& ATexto,
                                        QString& AResposta, bool& ADigitado, bool& AVoltarMenu, bool& AInterromper,
                                        bool& ARespostaSigilosa)
{
    TVOZaTEFD* tefd = Componente();
    const bool manter = ATipoCampo == 5005;
    const auto mostrar = [&](TVOZaTEFDOperacaoMensagem op, const QString& texto) { tefd->DoExibeMsg(op, texto, manter); };
    // Keyboard and mouse stay locked during the dialogue and are released only while the operator
    // types. If the handler raises, the lock is not restored here; TerminarDialogo releases it on
    // the way out.
    const auto campo = [&](TVOZaTEFDCliSiTefOperacaoCampo op) {
        tefd->BloquearMouseTeclado(false);
        OnObtemCampo(ATexto, AMinimo, AMaximo, ATipoCampo, op, AResposta, ADigitado, AVoltarMenu);
        tefd->BloquearMouseTeclado(true);
        ARespostaSigilosa = true;
    };
    switch (AComando) {
    case 0:
        RespCliSiTef()->GravaInformacao(ATipoCampo, ATexto);
        // At these fields the answer received so far is copied to a backup file. TerminarDialogo
        // deletes it again, so it covers a program that stops in the middle of the dialogue.
        if (ATipoCampo == 1 || ATipoCampo == 133 || ATipoCampo == 952) {
            CopiarResposta(m_arqBackUp);
        } else if (ATipoCampo == 15 || ATipoCampo == 25 || ATipoCampo == 29) {
            // For these fields the arrival itself is the information, so "True" is written
            // whatever text came; ConteudoToProperty compares field 29 with this word.
            RespCliSiTef()->GravaInformacao(ATipoCampo, QStringLiteral("True"));
        } else if (ATipoCampo >= 56 && ATipoCampo <= 58) {
            // Marks a reprint, for which FinalizarTransacao must not call the library.
            m_reimpressao = true;
        } else if (ATipoCampo == 110) {
            // Marks a cancellation, which FinalizarTransacao confirms even when the caller asks to
            // undo.
            m_cancelamento = true;
        }
        break;
    case 1:
        mostrar(TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador, Formatado(ATexto));
        break;
    case 2:
        mostrar(TVOZaTEFDOperacaoMensagem::opmExibirMsgCliente, Formatado(ATexto));
        break;
    case 3:
        mostrar(TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador, Formatado(ATexto));
        mostrar(TVOZaTEFDOperacaoMensagem::opmExibirMsgCliente, Formatado(ATexto));
        break;
    case 4:
    case 14:
        break;  // the title is the next field's or menu's text here
    case 11:
        mostrar(TVOZaTEFDOperacaoMensagem::opmRemoverMsgOperador, QString());
        break;
    case 12:
        mostrar(TVOZaTEFDOperacaoMensagem::opmRemoverMsgCliente, QString());
        break;
    case 13:
        mostrar(TVOZaTEFDOperacaoMensagem::opmRemoverMsgOperador, QString());
        mostrar(TVOZaTEFDOperacaoMensagem::opmRemoverMsgCliente, QString());
        break;
    case 20: {
        const int r = tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                       ATexto.isEmpty() ? QStringLiteral("CONFIRMA ?") : ATexto, manter);
        // The library expects "0" for yes and "1" for no; closing the question in any other way
        // counts as no.
        AResposta = r == 6 ? QStringLiteral("0") : QStringLiteral("1");
        if (ATipoCampo == 5013 && AResposta == QLatin1String("1"))
            AInterromper = false;
        break;
    }
    case 21: {
        // Options come as "1:Magnetico;2:Digitado", and the answer is the part before the colon:
        // index 0 sends "1". An index outside the list, such as the initial -1, counts as giving
        // up and ends the transaction.
        const QStringList opcoes = ATexto.split(QLatin1Char(';'));
        int item = -1;
        tefd->BloquearMouseTeclado(false);
        OnExibeMenu(m_titulo, opcoes, item, AVoltarMenu);
        tefd->BloquearMouseTeclado(true);
        if (!AVoltarMenu) {
            if (item >= 0 && item < opcoes.size())
                AResposta = opcoes[item].section(QLatin1Char(':'), 0, 0);
            else
                ADigitado = false;
        }
        break;
    }
    case 22:
        tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK,
                         ATexto.isEmpty() ? QStringLiteral("PRESSIONE <ENTER>") : ATexto, manter);
        break;
    case 23:
        // The library repeats this command while it waits, and the handler may set the flag to
        // stop the transaction. Clearing it first means each round is decided anew; without a
        // handler the wait goes on.
        AInterromper = false;
        if (tefd->OnAguardaResp)
            tefd->OnAguardaResp(QStringLiteral("23"), 0, AInterromper);
        break;
    case 30:
        campo(TVOZaTEFDCliSiTefOperacaoCampo::tcString);
        // What the operator typed is also kept in the response under the field's number. The
        // number is remembered so that TerminarDialogo masks the value when it logs the content.
        RespCliSiTef()->GravaInformacao(ATipoCampo, AResposta);
        m_camposDigitados.insert(ATipoCampo);
        break;
    case 31:
        campo(TVOZaTEFDCliSiTefOperacaoCampo::tcCMC7);
        break;
    case 34: {
        campo(TVOZaTEFDCliSiTefOperacaoCampo::tcDouble);
        // Comma and point are both taken as the decimal mark: "10,5" is read as 10.5 and sent as
        // "10,50". A text that is not a number is sent as "0,00".
        QString t = AResposta.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        plat::Decimal v = plat::Decimal::deTexto(t, &ok);
        if (!ok)
            v = plat::Decimal();
        AResposta = ValorTexto(v);
        break;
    }
    case 35:
        campo(TVOZaTEFDCliSiTefOperacaoCampo::tcBarCode);
        break;
    case 41:
        campo(TVOZaTEFDCliSiTefOperacaoCampo::tcStringMask);
        break;
    default:
        break;
    }
}

// Holds the dialogue: in each round the library receives the previous answer in the buffer and
// returns the next command, until its result is no longer 10000. The result goes back to Executar,
// where 0 is approval. Whether it ends normally or by an exception, TerminarDialogo runs exactly
// once.
int TVOZaTEFDCliSiTef::ContinuarFuncaoSiTef()
{
    const auto f = Exigir(m_fn.continua);
    TVOZaTEFD* tefd = Componente();
    std::vector<char> buffer(clisitef::kTamanhoArea, 0);
    int continuacao = 0;
    QString resposta;
    bool digitado = false, voltarMenu = false, interromper = false;
    bool sigilosa = false;
    int sts = 0;
    m_titulo.clear();
    m_iniciouRequisicao = true;
    // The marks and the backup name belong to a single dialogue; a cancellation mark left from the
    // last one would make FinalizarTransacao confirm a sale that should be undone.
    m_cancelamento = false;
    m_reimpressao = false;
    m_arqBackUp.clear();
    m_camposDigitados.clear();
    SetAguardandoResposta(true);
    tefd->BloquearMouseTeclado(true);
    try {
        do {
            // The answer logged here was given in the previous round, so the secrecy mark of that
            // round decides whether only its length is shown. The mark is cleared after the
            // library's call, not before.
            GravaLog(QStringLiteral("ContinuaFuncaoSiTefInterativo, Chamando: Continua = %1 Buffer = %2")
                         .arg(QString::number(continuacao),
                              sigilosa ? QString(resposta.size(), QLatin1Char('*')) : resposta));
            int16_t comando = 0, minimo = 0, maximo = 0;
            int tipoCampo = 0;
            sts = f(&comando, &tipoCampo, &minimo, &maximo, buffer.data(), clisitef::kTamanhoDeclarado, continuacao);
            // Back to "go on" for this round; the value the library has just received must not be
            // repeated.
            continuacao = 0;
            // The search stops at the declared size, so a text without a terminating zero is still
            // read within bounds.
            const char* zero = static_cast<const char*>(std::memchr(buffer.data(), 0, clisitef::kTamanhoDeclarado));
            QString texto = TextoRecebido(buffer.data(), zero ? int(zero - buffer.data()) : clisitef::kTamanhoDeclarado);
            while (texto.endsWith(QLatin1Char(' ')))
                texto.chop(1);
            resposta.clear();
            sigilosa = false;
            voltarMenu = false;
            // Commands that ask nothing leave this alone, so only an operator who gives up ends
            // the transaction.
            digitado = true;
            GravaLog(QStringLiteral("ContinuaFuncaoSiTefInterativo, Retornos: STS = %1 ProximoComando = %2 TipoCampo = "
                                    "%3 Buffer = %4 Tam.Min = %5 Tam.Max = %6")
                         .arg(QString::number(sts), QString::number(comando), QString::number(tipoCampo),
                              CampoSigiloso(tipoCampo) && comando == 0 ? QString(texto.size(), QLatin1Char('*')) : texto,
                              QString::number(minimo), QString::number(maximo)));
            if (sts == 10000) {
                if (tipoCampo > 0) {
                    // An answer prepared by CHQ, CNC or the program is found by field number: with
                    // "146=10,00" in the list, field 146 starts with "10,00". The first match
                    // wins, and the handler that asks for the field receives it as the initial
                    // value.
                    const QString nome = QString::number(tipoCampo) + QLatin1Char('=');
                    for (const QString& linha : std::as_const(Respostas))
                        if (linha.startsWith(nome)) {
                            resposta = linha.mid(nome.size());
                            break;
                        }
                }
                // The title is set before the command is carried out and lasts until command 14 or
                // another title, because the menu that uses it comes in a later round.
                if (comando == 4)
                    m_titulo = texto;
                else if (comando == 14)
                    m_titulo.clear();
                ExecutarComando(comando, tipoCampo, minimo, maximo, texto, resposta, digitado, voltarMenu, interromper,
                                sigilosa);
                sigilosa = sigilosa && ComandoDeCampo(comando);
            } else {
                GravaLog(QStringLiteral("*** ContinuaFuncaoSiTefInterativo, Finalizando: STS = %1").arg(sts));
            }
            // 1 asks the library for the previous step, -1 ends the transaction and 0 goes on.
            // Going back wins when both were asked for.
            if (voltarMenu)
                continuacao = 1;
            else if (!digitado || interromper)
                continuacao = -1;
            // The messages on both displays belong to the step being left, so they are removed
            // when going back or giving up.
            if ((voltarMenu && sts == 10000) || !digitado) {
                tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmRemoverMsgOperador, QString());
                tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmRemoverMsgCliente, QString());
            }
            // The buffer is zeroed first, so a short answer is not followed by the rest of the
            // library's last text, and the zero that ends it is already in place.
            std::fill(buffer.begin(), buffer.end(), 0);
            const QByteArray ansi = Ansi(resposta);
            std::memcpy(buffer.data(), ansi.constData(), size_t(ansi.size()));
        } while (sts == 10000);
    } catch (...) {
        // Releases the keyboard and the waiting state before the error goes on. A refusal found on
        // the way is left aside, as the first error is the one to report.
        TerminarDialogo();
        throw;
    }
    if (const std::exception_ptr recusa = TerminarDialogo()) {
        // Nothing of the answer is kept; a transaction the library approved is undone, not left open.
        const QString documento = Resp()->Conteudo()->LeInformacao(899, 102)->AsString().trimmed();
        // The document is read just before this, because clearing the response would lose it and
        // the transaction could no longer be undone by its number.
        Resp()->Clear();
        if (sts == 0)
            FinalizarTransacao(false, documento);
        std::rethrow_exception(recusa);
    }
    return sts;
}

// Closes the dialogue: deletes its backup, releases the keyboard, logs the content and fills the
// properties. An answer that the response refuses is handed back instead of thrown, so that
// ContinuarFuncaoSiTef can undo the transaction before reporting it.
std::exception_ptr TVOZaTEFDCliSiTef::TerminarDialogo()
{
    // Each step wrapped in this logs its own failure and lets the next one run; a backup that
    // cannot be deleted must not leave the keyboard locked.
    const auto protegido = [this](const std::function<void()>& passo) {
        try {
            passo();
        } catch (const std::exception& e) {
            GravaLog(Name() + QStringLiteral(" ContinuaFuncaoSiTefInterativo: ") + QString::fromUtf8(e.what()));
        }
    };
    protegido([this] {
        if (!m_arqBackUp.trimmed().isEmpty() && QFileInfo::exists(VOZaTEFDCaminhoLocal(m_arqBackUp)))
            ApagarArquivoEstrito(m_arqBackUp);
    });
    protegido([this] { Componente()->BloquearMouseTeclado(false); });
    if (LogDebug()) {
        QStringList linhas;
        TVOZaTEFDArquivo* c = Resp()->Conteudo();
        for (int i = 0; i < c->Count(); ++i) {
            TVOZaTEFDLinha* l = c->Linha(i);
            // Card data and whatever the operator typed appear in the log only as asterisks of the
            // same length, with the key still readable.
            linhas << (CampoSigiloso(l->Identificacao()) || m_camposDigitados.contains(l->Identificacao())
                           ? l->Chave() + QStringLiteral(" = ") + QString(l->Informacao()->AsString().size(), QLatin1Char('*'))
                           : l->GetLinha());
        }
        GravaLog(linhas.join(QStringLiteral("\r\n")));
    }
    std::exception_ptr recusa;
    protegido([&] {
        // Only a refusal is kept for the caller; other errors pass to the wrapper, which logs
        // them.
        try {
            Resp()->ConteudoToProperty();
        } catch (const EVOZaTEFDRecusado& e) {
            GravaLog(Name() + QStringLiteral(" ContinuaFuncaoSiTefInterativo: ") + e.mensagem());
            recusa = std::current_exception();
        }
    });
    // Without this, IniciarFuncaoSiTef would refuse every later transaction as if this one were
    // still open.
    SetAguardandoResposta(false);
    return recusa;
}

// ---- the operations ------------------------------------------------------------------------------------------

QString TVOZaTEFDCliSiTef::MensagemRetorno(int ACodigo)
{
    switch (ACodigo) {
    case 0:
    case -5: return QString();
    case -1: return QStringLiteral("Módulo não inicializado");
    case -2: return QStringLiteral("Operação cancelada pelo operador");
    case -3: return QStringLiteral("Fornecido um código de função inválido");
    case -4: return QStringLiteral("Falta de memória para rodar a função");
    case -6: return QStringLiteral("Operação cancelada pelo usuário");
    case -40: return QStringLiteral("Transação negada pelo SiTef");
    case -43: return QStringLiteral("Falha no pinpad");
    case -50: return QStringLiteral("Transação não segura");
    case -100: return QStringLiteral("Erro interno do módulo");
    default:
        return ACodigo < 0 ? QStringLiteral("Erros detectados internamente pela rotina (%1)").arg(ACodigo)
                           : QStringLiteral("Negada pelo autorizador (%1)").arg(ACodigo);
    }
}

// Shows the reason of a failure, unless the program turned these messages off or the code has no
// text.
void TVOZaTEFDCliSiTef::TratarRetornoSiTef(int ACodigo)
{
    if (!ExibirErroRetorno)
        return;
    const QString mensagem = MensagemRetorno(ACodigo);
    if (!mensagem.isEmpty())
        Componente()->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, mensagem);
}

// The path shared by all operations. The dialogue runs only when the start returned 10000, and
// ASucesso only when the final result is 0; any other result is shown to the operator and gives
// false.
bool TVOZaTEFDCliSiTef::Executar(int AFuncao, const QString& AHeader, const plat::Decimal& AValor,
                                 const QString& ADocumento, const QString& ARestricoes,
                                 const std::function<bool()>& ASucesso)
{
    int resultado = IniciarFuncaoSiTef(AFuncao, AHeader, AValor, ADocumento, ARestricoes);
    if (resultado == 10000)
        resultado = ContinuarFuncaoSiTef();
    if (resultado != 0) {
        TratarRetornoSiTef(resultado);
        return false;
    }
    return ASucesso();
}

// The outcome is not returned: a failure is known only by the message shown.
void TVOZaTEFDCliSiTef::ATV()
{
    Executar(OperacaoATV, QStringLiteral("ATV"), plat::Decimal(), QString(), QString(), [this] {
        ProcessarResposta();
        return true;
    });
}

bool TVOZaTEFDCliSiTef::ADM()
{
    return Executar(OperacaoADM, QStringLiteral("ADM"), plat::Decimal(), QString(), Restricoes, [this] {
        ProcessarResposta();
        return true;
    });
}

bool TVOZaTEFDCliSiTef::CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                            const QString& ADocumentoVinculado, int)
{
    // A zero amount is let through without the payment check, which has nothing to compare it
    // with.
    if (AValor != plat::Decimal(0))
        VerificarTransacaoPagamento(AValor);
    // The default restriction applies only when the program set none; it replaces nothing and is
    // not added to the program's own.
    return Executar(OperacaoCRT, QStringLiteral("CRT"), AValor, ADocumentoVinculado,
                    Restricoes.isEmpty() ? QStringLiteral("[10]") : Restricoes,
                    [&] { return ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor); });
}

namespace {

// Trimmed, digits only; with a length, zero-padded on the left or cut to it.
QString Digitos(const QString& ATexto, int ATamanho = 0)
{
    QString d;
    for (const QChar c : ATexto.trimmed())
        if (c.isDigit())
            d += c;
    // With length 6, "12-3" becomes "000123"; with length 4, "1234567" keeps its first digits,
    // "1234".
    return ATamanho > 0 ? d.rightJustified(ATamanho, QLatin1Char('0'), true) : d;
}

}  // namespace

// The cheque's data is not passed in the call. It is laid out beforehand in Respostas, as
// "field=value", and the dialogue offers each value when the library asks for that field.
bool TVOZaTEFDCliSiTef::CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF,
                            const QString& ADocumentoVinculado, const QString& ACMC7, QChar ATipoPessoa,
                            const QString& ADocumentoPessoa, const QDate& ADataCheque, const QString& ABanco,
                            const QString& AAgencia, const QString& AAgenciaDC, const QString& AConta,
                            const QString& AContaDC, const QString& ACheque, const QString& AChequeDC,
                            const QString& ACompensacao)
{
    if (!ADocumentoVinculado.isEmpty() && AValor != plat::Decimal(0))
        VerificarTransacaoPagamento(AValor);
    // Removes answers left by an earlier operation; as the first match wins, an old entry would
    // hide the new one.
    Respostas.clear();
    Respostas << QStringLiteral("501=") + (ATipoPessoa.toUpper() == QLatin1Char('J') ? QStringLiteral("1")
                                                                                    : QStringLiteral("0"));
    if (!ADocumentoPessoa.trimmed().isEmpty())
        Respostas << QStringLiteral("502=") + Digitos(ADocumentoPessoa);
    if (ADataCheque.isValid())
        Respostas << QStringLiteral("506=") + ADataCheque.toString(QStringLiteral("ddMMyyyy"));
    // The CMC7 line goes after "1:" when known. Otherwise "0:" is followed by 29 digits in fixed
    // widths (3, 3, 4, 1, 10, 1, 6, 1): clearing 18, bank 1 and branch 123 start as "0180010123".
    // The library tells the parts by position, so neither order nor width may change.
    Respostas << QStringLiteral("517=") +
                     (!ACMC7.isEmpty() ? QStringLiteral("1:") + ACMC7
                                       : QStringLiteral("0:") + Digitos(ACompensacao, 3) + Digitos(ABanco, 3) +
                                             Digitos(AAgencia, 4) + Digitos(AAgenciaDC, 1) + Digitos(AConta, 10) +
                                             Digitos(AContaDC, 1) + Digitos(ACheque, 6) + Digitos(AChequeDC, 1));
    return Executar(OperacaoCHQ, QStringLiteral("CHQ"), AValor, ADocumentoVinculado,
                    Restricoes.isEmpty() ? QStringLiteral("[15;25]") : Restricoes,
                    [&] { return ProcessarRespostaPagamento(AIndiceFPG_ECF, AValor); });
}

bool TVOZaTEFDCliSiTef::CDP(const QString&, QString& AResposta)
{
    // The answer is emptied before raising, so a caller that catches the error does not find an
    // old value.
    AResposta.clear();
    throw EVOZaTEFDErro(
        QStringLiteral("Não implementado para SiTef no momento. Use a função \"ObtemDadoPinPadDiretoEx\"."));
}

// Without data the prepared answers are blank or "0,00", and the operator fills them in during the
// dialogue.
bool TVOZaTEFDCliSiTef::CNC() { return CNC(QString(), QString(), QDateTime(), plat::Decimal()); }

// Cancels a transaction. The function itself starts with amount zero; the original amount, date
// and NSU travel as prepared answers, and the network given is not used.
bool TVOZaTEFDCliSiTef::CNC(const QString&, const QString& ANSU, const QDateTime& ADataHoraTransacao,
                            const plat::Decimal& AValor)
{
    // The amount as the library's own examples write it ("10,00"), whatever the machine's locale.
    const QString valor = AValor.arredondado(2, plat::Decimal::Arredondamento::MeioParaCima).paraTextoBrasil(2, false);
    Respostas.clear();
    // The same amount answers both fields, 146 and 147. It has no thousands separator, so 1234.5
    // goes as "1234,50" and not in the grouped form of ValorTexto.
    Respostas << QStringLiteral("146=") + valor << QStringLiteral("147=") + valor
              << QStringLiteral("515=") + ADataHoraTransacao.toString(QStringLiteral("ddMMyyyy"))
              << QStringLiteral("516=") + ANSU;
    return Executar(OperacaoCNC, QStringLiteral("CNC"), plat::Decimal(), QString(), QString(), [this] {
        ProcessarResposta();
        return true;
    });
}

// The document and the currency given are not used: the transaction goes under the document set in
// the client or, without one, under the current time.
bool TVOZaTEFDCliSiTef::PRE(const plat::Decimal& AValor, const QString&, int)
{
    return Executar(OperacaoPRE, QStringLiteral("PRE"), AValor, QString(), Restricoes, [this] {
        ProcessarResposta();
        return true;
    });
}

void TVOZaTEFDCliSiTef::CNF() { CNF(QString(), QString(), QString(), QString()); }

void TVOZaTEFDCliSiTef::CNF(const QString&, const QString&, const QString& AFinalizacao,
                            const QString& ADocumentoVinculado)
{
    // The library finds the transaction by its document, with the date and time; the network and
    // the NSU are accepted for the common interface and not used.
    FinalizarTransacao(true, ADocumentoVinculado, AFinalizacao);
}

void TVOZaTEFDCliSiTef::NCN() { NCN(QString(), QString(), QString(), plat::Decimal(), QString()); }

void TVOZaTEFDCliSiTef::NCN(const QString&, const QString&, const QString& AFinalizacao, const plat::Decimal&,
                            const QString& ADocumentoVinculado)
{
    FinalizarTransacao(false, ADocumentoVinculado, AFinalizacao);
}

// Confirms or undoes a transaction in the library, once per document, and tells the operator when
// it was undone. Prepared answers and the mark of a started request are dropped first, even when
// nothing is sent to the library.
void TVOZaTEFDCliSiTef::FinalizarTransacao(bool Confirma, const QString& DocumentoVinculado, const QString& ParamAdic)
{
    const auto f = Exigir(m_fn.finaliza);
    Respostas.clear();
    m_iniciouRequisicao = false;
    // A reprint has nothing to settle, and a document already in the list was sent before; sending
    // it again is avoided, for instance when an undo follows a confirmation.
    if (m_reimpressao || m_documentosProcessados.contains(DocumentoVinculado + QLatin1Char('|')))
        return;
    // Noted before the library is called, so the document counts as handled even if a later step
    // fails.
    m_documentosProcessados += DocumentoVinculado + QLatin1Char('|');
    const QDateTime agora = plat::Agora();
    const QDateTime comprovante = Resp()->DataHoraTransacaoComprovante;
    // The receipt's own time is used while it is later than midnight three days ago, otherwise the
    // current time. On 10 May a receipt of 7 May at 09:00 keeps its time, and one of 6 May does
    // not.
    const QDateTime quando =
        comprovante.isValid() && comprovante > QDateTime(agora.date().addDays(-3), QTime(0, 0)) ? comprovante : agora;
    const QString data = quando.toString(QStringLiteral("yyyyMMdd"));
    const QString hora = quando.toString(QStringLiteral("HHmmss"));
    // A cancellation is always confirmed, since it has already taken effect; the message below
    // then asks for a reprint instead of reporting a failure.
    const int16_t confirma = Confirma || m_cancelamento ? 1 : 0;
    GravaLog(QStringLiteral("*** FinalizaTransacaoSiTefInterativo. Confirma: %1 Documento: %2 Data: %3 Hora: %4")
                 .arg(confirma ? QStringLiteral("SIM") : QStringLiteral("NAO"), DocumentoVinculado, data, hora));
    f(confirma, Ansi(DocumentoVinculado).constData(), data.toLatin1().constData(), hora.toLatin1().constData(),
      Ansi(ParamAdic).constData());
    if (Confirma)
        return;
    TVOZaTEFD* tefd = Componente();
    QString mensagem;
    if (m_cancelamento) {
        mensagem = QStringLiteral("Transação TEF efetuada.\r\nFavor reimprimir último Cupom.\r\n") + Resp()->NSU +
                   QStringLiteral("\r\n(Para Cielo utilizar os 6 últimos dígitos.)");
    } else {
        // The printer's state only chooses the wording: any state but "O" also asks to retain the
        // receipt. If the state cannot be read, the error is logged and the shorter message is
        // shown.
        QChar estado = QLatin1Char('O');
        try {
            estado = tefd->EstadoECF();
        } catch (const std::exception& e) {
            GravaLog(Name() + QStringLiteral(" FinalizarTransacao: ") + QString::fromUtf8(e.what()));
        }
        mensagem = estado == QLatin1Char('O') ? QStringLiteral("Transação não efetuada.")
                                              : QStringLiteral("Transação não efetuada.\r\nFavor reter o Cupom");
    }
    tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, mensagem);
}

// Keeps a single backup per dialogue: the previous file is deleted before the base class writes
// the new one. If it cannot be deleted an error is raised and nothing new is written, as two
// backups would stand for one transaction.
void TVOZaTEFDCliSiTef::CopiarResposta(QString& AArqBackup)
{
    if (!m_arqBackUp.trimmed().isEmpty()) {
        const QString local = VOZaTEFDCaminhoLocal(m_arqBackUp.trimmed());
        if (QFileInfo::exists(local) && !QFile::remove(local))
            throw EVOZaTEFDArquivo(
                QStringLiteral("Não foi possivel apagar o arquivo \"%1\" de backup!").arg(m_arqBackUp.trimmed()));
        // The caller may pass this same member as the parameter, as ExecutarComando does, so it is
        // emptied before the base class fills in the new name.
        m_arqBackUp.clear();
    }
    TVOZaTEFDClass::CopiarResposta(AArqBackup);
}

// Raises unless a request was started since the last finalisation: starting or continuing a
// function sets the mark and FinalizarTransacao clears it.
void TVOZaTEFDCliSiTef::VerificarRequisicaoIniciada()
{
    if (!m_iniciouRequisicao)
        throw EVOZaTEFDErro(QStringLiteral("Nenhuma Requisição Iniciada"));
}

// Handles the answer of functions that are not payments: nothing is registered, and the receipt is
// printed on its own. An answer without receipt lines ends here.
void TVOZaTEFDCliSiTef::ProcessarResposta()
{
    TVOZaTEFD* tefd = Componente();
    GravaLog(Name() + QStringLiteral(" ProcessarResposta: ") + Req()->Header());
    tefd->SetEstadoResp(TVOZaTEFDRespEstado::respProcessando);
    if (Resp()->QtdLinhasComprovante <= 0)
        return;
    // A copy is printed and handed over with its ownership, so the client's own response stays
    // whole for the finalisation.
    auto copia = std::make_unique<TVOZaTEFDRespCliSiTef>();
    copia->Assign(*Resp());
    ImprimirRespostaSozinha(std::move(copia));
}

// Registers an approved payment among the pending ones and, when the component does so by itself,
// pays it in the fiscal printer. Returns false when the operator gave up after a printer error and
// the pending transactions were cancelled.
bool TVOZaTEFDCliSiTef::ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor)
{
    TVOZaTEFD* tefd = Componente();
    TVOZaTEFDRespostasPendentes* pendentes = tefd->RespostasPendentes();
    // Set before the backup and the pending copy are made, so that both are taken from a response
    // that already carries the payment index.
    Resp()->SetIndiceFPG_ECF(AIndiceFPG_ECF);
    // A local name keeps this backup out of the dialogue's own member, so the next dialogue does
    // not delete it; it has to last until the payment is settled.
    QString backup;
    CopiarResposta(backup);
    auto novo = std::make_unique<TVOZaTEFDRespCliSiTef>();
    novo->Assign(*Resp());
    // The list owns the response from the next line on; this plain pointer is valid only while the
    // entry stays there, so it must not be used after the pending transactions are cancelled.
    TVOZaTEFDResp* pendente = novo.get();
    pendentes->Add(std::move(novo));
    if (tefd->AutoEfetuarPagamento()) {
        bool registrado = false;
        try {
            // Repeats until the printer accepts the payment or the operator declines to try again.
            // Only printer errors lead to the question; any other error leaves through the outer
            // handler, which cancels the pending transactions and passes it on.
            for (;;) {
                try {
                    tefd->ECFPagamento(AIndiceFPG_ECF, AValor);
                    // Lowered only after the printer accepted the payment: 100.00 less 30.00
                    // leaves 70.00 to pay.
                    pendentes->SaldoAPagar = (pendentes->SaldoAPagar - AValor)
                                                 .arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
                    pendente->SetOrdemPagamento(pendentes->Count() + 1);
                    registrado = true;
                    break;
                } catch (const EVOZaTEFDECF& e) {
                    GravaLog(Name() + QStringLiteral(" ProcessarRespostaPagamento: ") + e.mensagem());
                    if (tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo,
                                         QStringLiteral("Erro na impressão.\r\nDeseja tentar novamente ?")) !=
                        VOZaTEFDModal::mrYes) {
                        try {
                            // A failure to cancel the coupon is ignored here, because the card
                            // transactions still have to be undone below and the printer may be
                            // the very thing that is not answering.
                            tefd->ComandarECF(TVOZaTEFDOperacaoECF::opeCancelaCupom);
                        } catch (const std::exception&) {
                        }
                        break;
                    }
                }
            }
        } catch (...) {
            tefd->CancelarTransacoesPendentes();
            throw;
        }
        if (!registrado) {
            tefd->CancelarTransacoesPendentes();
            // The card was undone: the payment is not there.
            return false;
        }
    }
    // Zero or less means that nothing is left to pay. The coupon is closed first and the card
    // receipts are printed after it; with a balance remaining, both wait for the next payment.
    if (pendentes->SaldoRestante() <= plat::Decimal(0) && tefd->AutoFinalizarCupom()) {
        tefd->FinalizarCupom(false);
        tefd->ImprimirTransacoesPendentes();
    }
    return true;
}
