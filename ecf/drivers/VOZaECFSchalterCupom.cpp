// The Schalter sale road (open, items, subtotal, payments, close, cancellations) and its tables
// (rates, payment methods, non-fiscal vouchers).
#include "VOZaECFSchalter.h"

#include <Mensagens.h>
#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>

#include <QScopeGuard>

namespace schalter {

plat::Decimal Dinheiro(const QByteArray& campo);
QByteArray Campo(const QByteArray& r, int p, int n);

// The text is converted to ANSI before it is padded, so the width counts bytes as sent. The result
// is exactly `largura` bytes, with longer text cut, because the printer finds the next field by
// position.
QByteArray Texto(const QString& t, int largura)
{
    return plat::TextoParaAnsi(t).leftJustified(largura, ' ', true);
}

// Pads but does not cut: 7 gives "07", while 123 would stay three bytes and shift the fields after
// it. The table code keeps its slots within 0 to 19, and the same two-digit form is the `Indice`
// by which entries are looked up.
QByteArray Dois(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

// The shortest decimal text of a value, with a point.
QString Curto(const plat::Decimal& v)
{
    QString t = v.paraTexto();
    // Zeros are stripped only when there is a point, so 12.500 becomes "12.5" and 3.00 becomes
    // "3", but 100 stays "100".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

// Gives -1 for empty text or text that is no number. The programming methods treat that as out of
// range and take the first free slot instead.
int Posicao(const QString& Posicao)
{
    bool ok = false;
    const int n = Posicao.trimmed().toInt(&ok);
    return ok ? n : -1;
}

}  // namespace schalter

// The sign is dropped, so the caller must say by another byte whether an amount is a discount or a
// surcharge. With 2 places and width 10, 7.50 gives "0000000750"; 12.345 becomes 1234.5 and rounds
// to the even 1234.
QByteArray TVOZaECFSchalter::Digitos(const plat::Decimal& Valor, int casas, int largura)
{
    plat::Decimal fator(1);
    for (int i = 0; i < casas; ++i)
        fator = fator * plat::Decimal(10);
    const plat::Decimal v = (Valor.sinal() < 0 ? -Valor : Valor) * fator;
    return QByteArray::number(v.arredondado(0).parteInteira()).rightJustified(largura, '0');
}

// --- the receipt -----------------------------------------------------------------------------------

void TVOZaECFSchalter::AbreCupom()
{
    fpUltimaMsgPoucoPapel = QDateTime();
    const QString documento = fpConsumidor->Documento().trimmed();
    fsAguardaImpressao = true;
    EnviaComando(QByteArray("\x01\x92"), 10);
    fsTotalPago = plat::Decimal();
    fsEmPagamento = false;
    fsAguardaImpressao = true;
    if (FirmwareNovo()) {
        QByteArray cmd;
        // Both forms fill the same 29 bytes after the three leading ones. A document longer than
        // 11 characters takes the 18-byte field and leaves the 11-byte one blank; a shorter one
        // does the reverse.
        if (documento.size() > 11)
            cmd = QByteArray("\x05\x20\x20") + schalter::Texto(documento, 18) + QByteArray(11, ' ');
        else if (!documento.isEmpty())
            cmd = QByteArray("\x05\x20\x20") + QByteArray(18, ' ') + schalter::Texto(documento, 11);
        if (!cmd.isEmpty()) {
            const int tempo = TimeOut();
            bool falhou = false;
            try {
                // The guard lives inside the try block, so the device's own time-out is back
                // before the handler runs and before the polling below starts, whether or not the
                // command fails.
                const auto volta = qScopeGuard([this, tempo] { SetTimeOut(tempo); });
                SetTimeOut(1);
                EnviaComando(cmd);
            } catch (const std::exception&) {
                // Only a flag is set here, and the waiting is done outside the handler. The
                // polling loop has its own try, and its bare `throw` must pass on the polling
                // error, not this one.
                falhou = true;
            }
            if (falhou) {
                // The printer may take the document without answering; wait until it answers again,
                // but no longer than the device's time-out (3 s at least), so a silent printer ends
                // the opening instead of holding the sale.
                const QDateTime limite = plat::Agora().addSecs(qMax(3, tempo));
                // Ends normally once the receipt number reads and the state is known. The limit is
                // tested after each attempt, so at least one is made. Past the limit, a failing
                // query passes its own exception on, while a printer that answers but stays in an
                // unknown state gets the error built here.
                for (;;) {
                    try {
                        GetNumCupom();
                        if (GetEstado() != estDesconhecido)
                            break;
                    } catch (const std::exception&) {
                        if (plat::Agora() >= limite)
                            throw;
                        plat::Esperar(200);
                        continue;
                    }
                    if (plat::Agora() >= limite)
                        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                                                  QStringLiteral("\n\nImpressora não responde."));
                    plat::Esperar(200);
                }
            }
        }
        // The command above carries the document alone, so the consumer counts as sent only when
        // there is no name or address still to deliver.
        fpConsumidor->SetEnviado(!documento.isEmpty() && fpConsumidor->Nome().trimmed().isEmpty() &&
                                 fpConsumidor->Endereco().trimmed().isEmpty());
    } else if (Versao() > plat::Decimal::deMantissa(204, 2)) {
        EnviaComando("n" + QByteArray("Item  Codigo      Descricao").leftJustified(fpColunas, ' ', true));
        EnviaComando("n" + (QByteArray(20, ' ') + "Qtd" + QByteArray(12, ' ') + "Preco").leftJustified(fpColunas, ' ', true));
    }
    fsDadosLeituraX.clear();
}

void TVOZaECFSchalter::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                 const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                                 const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                 const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int)
{
    // Both checks come before anything is sent, so a refused item leaves the receipt untouched. A
    // surcharge type with a zero value passes, since there is nothing to apply.
    if (Qtd > plat::Decimal(99999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 99999."));
    if (ValorDescontoAcrescimo.sinal() > 0 && DescontoAcrescimo == QLatin1String("A"))
        throw EVOZaECFCMDInvalido(QStringLiteral("ECF ") + fpModeloStr + QStringLiteral(" não permite Acréscimo por Item"));

    const QByteArray aliquota = plat::TextoParaAnsi(AliquotaECF);
    QByteArray cmd;
    if (FirmwareNovo()) {
        // The quantity in at most 7 characters, its decimals cut by rounding to what fits.
        QString q = schalter::Curto(Qtd);
        // `p` counts the characters up to and including the point, and what is left of the 7 goes
        // to decimals. For 12.34567, `p` is 3, so 4 decimals remain and the text is "12.3457".
        // Rounding can leave trailing zeros, hence the second `Curto`.
        if (q.size() > 7) {
            const int p = int(q.indexOf(QLatin1Char('.'))) + 1;
            q = schalter::Curto(Qtd.arredondado(qMax(0, 7 - p)));
        }
        q.replace(QLatin1Char('.'), QLatin1Char(','));
        const QByteArray qtd = q.toLatin1().rightJustified(7, '0', true);
        const QString preco = schalter::Curto(ValorUnitario);
        const qsizetype ponto = preco.indexOf(QLatin1Char('.'));
        // The number of decimals is sent as a digit just before the price, so the two must agree.
        // 1.5 goes as 2 and "000000150", 1.234 as 3 and "000001234"; a price with more decimals is
        // rounded to three.
        const int casas = ponto >= 0 && preco.size() - ponto - 1 > 2 ? 3 : 2;
        cmd = "\xD0" + QByteArray(4, ' ') + schalter::Texto(Codigo, 13) + ' ' + schalter::Texto(Descricao, 62) + qtd +
              'x' + schalter::Texto(Unidade, 2) + QByteArray(9, ' ') + QByteArray::number(casas) +
              Digitos(ValorUnitario, casas, 9) + aliquota;
    } else {
        const QByteArray qtd = Qtd.paraTextoBrasil(2, true).toLatin1().rightJustified(9, ' ');
        const QByteArray preco = ValorUnitario.paraTextoBrasil(2, true).toLatin1().rightJustified(10, ' ');
        // The older command also carries the line total, worked out here and rounded to cents: 3 x
        // 2.50 gives "0000000750".
        cmd = "\xD6" + schalter::Texto(Codigo, 10) + schalter::Texto(Descricao, 48) + qtd + preco +
              Digitos(Qtd * ValorUnitario, 2, 10) + aliquota;
    }
    EnviaComando(cmd);
    // Selling an item puts the driver back in the sale phase, so a payment sum kept from before
    // must not survive it.
    fsTotalPago = plat::Decimal();
    fsEmPagamento = false;
    fsDadosLeituraX.clear();

    if (ValorDescontoAcrescimo.sinal() > 0) {
        // The percentage's division by 100 and the conversion to cents cancel out, so the plain
        // product with no decimals is already in cents. 2 x 10.00 at 5 percent gives 100, sent as
        // "000000100", which is 1.00.
        const QByteArray valor = TipoDescontoAcrescimo == QLatin1String("%")
                                     ? Digitos(ValorUnitario * Qtd * ValorDescontoAcrescimo, 0, 9)
                                     : Digitos(ValorDescontoAcrescimo, 2, 9);
        // The discount is a command of its own after the item, so if it fails the item has already
        // been sent. The explicit length 4 keeps the closing zero byte, at which a plain C string
        // would end.
        EnviaComando(QByteArray("\xD3\x03\x20\x00", 4) + QByteArray(65, ' ') + valor);
    }
}

void TVOZaECFSchalter::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray&)
{
    fsAguardaImpressao = true;
    EnviaComando(QByteArray("\xD1\x20"));
    // The byte after 0xD9 tells a discount (0) from a surcharge (1), since `Digitos` drops the
    // sign: -5.00 goes as 0 and "0000000500". With zero only the subtotal command is sent.
    if (DescontoAcrescimo.sinal() < 0) {
        fsAguardaImpressao = true;
        EnviaComando(QByteArray("\xD9\x00\x00", 3) + QByteArray("Desconto:").leftJustified(25, ' ') +
                     Digitos(DescontoAcrescimo, 2, 10));
    } else if (DescontoAcrescimo.sinal() > 0) {
        fsAguardaImpressao = true;
        EnviaComando(QByteArray("\xD9\x01\x00", 3) + QByteArray("Acrescimo:").leftJustified(25, ' ') +
                     Digitos(DescontoAcrescimo, 2, 10));
    }
    fsTotalPago = plat::Decimal();
    fsDadosLeituraX.clear();
    fsEmPagamento = true;
}

void TVOZaECFSchalter::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                       const QByteArray& Observacao, bool, int)
{
    const bool novo = FirmwareNovo();
    const QByteArray obs = Observacao.left(novo ? 48 : 10);
    fsAguardaImpressao = true;
    // The newer form carries the method's code and a byte set to 1 when an observation follows as
    // its own text line below. The older form has two blanks where the code would be, in line with
    // the single cash method `CarregaFormasPagamento` lists for it.
    if (novo)
        EnviaComando(QByteArray("\xD5\x00", 2) + char(obs.isEmpty() ? 0 : 1) + '\0' + QByteArray(10, ' ') +
                         plat::TextoParaAnsi(CodFormaPagto) + Digitos(Valor, 2, 10),
                     5);
    else
        EnviaComando(QByteArray("\xD5\x00\x00\x00", 4) + QByteArray(10, ' ') + QByteArray(2, ' ') + Digitos(Valor, 2, 10), 5);
    // Added only after the command returns, so a payment that raised an error is not counted.
    fsTotalPago += Valor;
    fsEmPagamento = true;
    fsDadosLeituraX.clear();
    if (novo && !obs.isEmpty()) {
        fsAguardaImpressao = true;
        EnviaComando("n" + obs.leftJustified(fpColunas, ' '));
    }
}

void TVOZaECFSchalter::FechaCupom(const QByteArray& Observacao, int)
{
    // Word-wrapped to the printer's columns, at most 8 lines.
    QList<QByteArray> linhas;
    for (const QByteArray& paragrafo : Observacao.split('\n')) {
        QByteArray linha;
        // Trimming and skipping empty words collapse runs of blanks, remove a carriage return at
        // the line's end and make blank paragraphs vanish.
        for (const QByteArray& palavra : paragrafo.trimmed().split(' ')) {
            if (palavra.isEmpty())
                continue;
            // The 1 is the blank between the words. At 48 columns, a line of 40 takes a word of 7
            // and is full; a word of 8 would make 49 and starts a new line.
            if (!linha.isEmpty() && linha.size() + 1 + palavra.size() > fpColunas) {
                linhas << linha;
                linha.clear();
            }
            linha += (linha.isEmpty() ? QByteArray() : QByteArray(" ")) + palavra;
            // Cuts a single word wider than the paper. At 48 columns, a word of 100 gives two full
            // lines, and the last 4 characters stay open for the next word. `fpColunas` must be
            // above zero, or the line would never get shorter.
            while (linha.size() > fpColunas) {
                linhas << linha.left(fpColunas);
                linha = linha.mid(fpColunas);
            }
        }
        if (!linha.isEmpty())
            linhas << linha;
    }
    while (linhas.size() > 8)
        linhas.removeLast();
    if (!linhas.isEmpty()) {
        QByteArray texto;
        for (const QByteArray& l : linhas)
            texto += l + '\n';
        ImprimeTextoEmLinhas(texto, "n");
    }
    fsAguardaImpressao = true;
    EnviaComando(QByteArray("\x06\x20\x20") + OperadorCampo(), 10);
    fsTotalPago = plat::Decimal();
    fsEmPagamento = false;
    fsDadosLeituraX.clear();
    PulaLinhas(0);
}

// The state decides the road. A receipt still selling is cancelled by one command. One in payment
// is first paid up and closed, and then cancelled with the command used for the remaining states.
// The state is read before anything is sent, because these commands change it.
void TVOZaECFSchalter::CancelaCupom(int)
{
    const TVOZaECFEstado estado = GetEstado();
    if (estado == estVenda) {
        fsAguardaImpressao = true;
        EnviaComando(QByteArray("\x07\x20\x20") + OperadorCampo() + QByteArray(4, ' '), 15);
    } else {
        if (estado == estPagamento) {
            const plat::Decimal subtotal = GetSubtotal();
            const plat::Decimal pago = GetTotalPago();
            // Pays just what is missing so that the receipt can be closed: with a subtotal of
            // 50.00 and 20.00 paid, 30.00 is registered. A receipt already covered goes straight
            // to the close.
            if (subtotal.sinal() > 0 && pago < subtotal) {
                try {
                    // Cash is preferred, then the first method in the table, then code "00", so a
                    // missing table does not stop the cancellation.
                    TVOZaECFFormaPagamento* fpg = AchaFPGDescricao(QStringLiteral("DINHEIRO"), false, true, false);
                    if (!fpg && FormasPagamento() && FormasPagamento()->Count() > 0)
                        fpg = FormasPagamento()->GetObject(0);
                    EfetuaPagamento(fpg ? fpg->Indice : QStringLiteral("00"), subtotal - pago,
                                    "CUPOM SERA CANCELADO", false, 0);
                } catch (const std::exception&) {
                    // The receipt is closed and cancelled all the same.
                }
            }
            fsAguardaImpressao = true;
            EnviaComando(QByteArray("\x06\x20\x20") + OperadorCampo(), 15);
        }
        fsAguardaImpressao = true;
        EnviaComando(QByteArray("\xC7\x20\x20") + OperadorCampo(), 15);
    }
    fsDadosLeituraX.clear();
    fsEmPagamento = false;
    fsTotalPago = plat::Decimal();
    PulaLinhas(0);
    FechaRelatorio();
}

void TVOZaECFSchalter::CancelaItemVendido(int NumItem)
{
    // The item number is zero-filled to four digits, so item 7 goes as "0007".
    EnviaComando("\xD4" + QByteArray::number(NumItem).rightJustified(4, '0') + QByteArray(30, ' '));
    fsDadosLeituraX.clear();
}

// --- tables ------------------------------------------------------------------------------------------

void TVOZaECFSchalter::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    try {
        // Slots are asked one by one and those without a positive rate are skipped, so an entry's
        // place in the list is not its slot number. With only slots 0 and 3 in use, the second
        // entry has `Indice` "03".
        for (int i = 0; i <= 15; ++i) {
            // Set again for each slot before sending. Rate replies have 42 bytes, payment methods
            // 48 and vouchers 124, so a length left over from another table would put the end of
            // the reply in the wrong place.
            fsBytesResp = 42;
            const QByteArray r = EnviaComando("\xE1" + schalter::Dois(i));
            const plat::Decimal taxa = schalter::Dinheiro(schalter::Campo(r, 5, 5));
            if (taxa.sinal() <= 0)
                continue;
            auto a = std::make_unique<TVOZaECFAliquota>();
            a->Indice = QString::fromLatin1(schalter::Dois(i));
            a->Aliquota = taxa;
            a->Total = schalter::Dinheiro(schalter::Campo(r, 11, 16));
            a->SetTipo(schalter::Campo(r, 4, 1) == "S" ? QLatin1Char('S') : QLatin1Char('T'));
            fpAliquotas->Add(std::move(a));
        }
    } catch (...) {
        // A table read halfway is dropped before the error goes on, so that nobody takes it for
        // the complete one.
        fpAliquotas.reset();
        throw;
    }
}

void TVOZaECFSchalter::LerTotaisAliquota()
{
    // Each slot's reply holds its total along with its rate, so refreshing the totals means
    // reading the whole table again.
    CarregaAliquotas();
}

TVOZaECFAliquota* TVOZaECFSchalter::AchaICMSAliquota(QString& AliquotaICMS)
{
    const QChar c = AliquotaICMS.isEmpty() ? QChar() : AliquotaICMS.at(0).toUpper();
    const bool novo = Versao() >= plat::Decimal(3);
    // These three kinds have no entry in the table. The answer is the code written back into
    // `AliquotaICMS`, and the null result is no failure. Counting from the base in the order F, I,
    // N, they become 16, 17 and 18, or 12, 13 and 14 on older versions.
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        const int base = novo ? 16 : 12;
        AliquotaICMS = QString::number(base + (c == QLatin1Char('F') ? 0 : c == QLatin1Char('I') ? 1 : 2));
        return nullptr;
    }
    // A T followed by a digit names a slot, and is brought to the two-digit form of `Indice`: "T3"
    // or "t3" becomes "T03".
    if (c == QLatin1Char('T') && AliquotaICMS.size() > 1 && AliquotaICMS.at(1).isDigit())
        AliquotaICMS = QStringLiteral("T") + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFSchalter::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    // The rate goes as four digits with two decimals: 18 gives "1800" and 7.5 gives "0750".
    const QByteArray taxa = Digitos(Aliquota, 2, 4);
    const QChar tipo = Tipo.toUpper() == QLatin1Char('S') ? QLatin1Char('S') : QLatin1Char('T');
    CarregaAliquotas();
    int pos = schalter::Posicao(Posicao);
    // A position within range is used as given. Otherwise the first free slot is taken, so with
    // 00, 01 and 03 filled the new rate goes to 02. The table just read goes no further than slot
    // 15, so with all taken the search stops at 16 and the error below is raised.
    if (pos < 0 || pos > 15) {
        pos = 0;
        while (AchaICMSIndice(QString::fromLatin1(schalter::Dois(pos))))
            ++pos;
    }
    if (pos > 15)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    EnviaComando('"' + schalter::Dois(pos) + char(tipo.toLatin1()) + taxa);
    auto a = std::make_unique<TVOZaECFAliquota>();
    a->Indice = QString::fromLatin1(schalter::Dois(pos));
    a->Aliquota = Aliquota;
    a->SetTipo(tipo);
    fpAliquotas->Add(std::move(a));
}

void TVOZaECFSchalter::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    // These versions are not asked for a table; the list holds a single cash method, without a
    // linked voucher.
    if (Versao() <= plat::Decimal(3)) {
        auto f = std::make_unique<TVOZaECFFormaPagamento>();
        f->Indice = QStringLiteral("00");
        f->Descricao = QStringLiteral("Dinheiro");
        f->PermiteVinculado = false;
        fpFormasPagamentos->Add(std::move(f));
        return;
    }
    try {
        for (int i = 0; i <= 19; ++i) {
            fsBytesResp = 48;
            const QByteArray r = EnviaComando("\xE2" + schalter::Dois(i));
            const QString descricao = plat::AnsiParaTexto(schalter::Campo(r, 6, 20)).trimmed();
            // A slot counts only when its flag is S and it has a name; either one missing makes it
            // free for programming.
            if (schalter::Campo(r, 4, 1) != "S" || descricao.isEmpty())
                continue;
            auto f = std::make_unique<TVOZaECFFormaPagamento>();
            f->Indice = QString::fromLatin1(schalter::Dois(i));
            f->Descricao = descricao;
            f->PermiteVinculado = schalter::Campo(r, 5, 1) == "S";
            f->Total = schalter::Dinheiro(schalter::Campo(r, 27, 20));
            fpFormasPagamentos->Add(std::move(f));
        }
    } catch (...) {
        fpFormasPagamentos.reset();
        throw;
    }
}

void TVOZaECFSchalter::LerTotaisFormaPagamento()
{
    CarregaFormasPagamento();
}

void TVOZaECFSchalter::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    // `Descricao` belongs to the caller, who gets it back padded to 20 characters.
    Descricao = Descricao.leftJustified(20, QLatin1Char(' '));
    CarregaFormasPagamento();
    int pos = schalter::Posicao(Posicao);
    if (pos < 0 || pos > 19) {
        pos = 0;
        while (AchaFPGIndice(QString::fromLatin1(schalter::Dois(pos))))
            ++pos;
    }
    if (pos > 19)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    EnviaComando('$' + schalter::Dois(pos) + schalter::Texto(Descricao, 20));
    auto f = std::make_unique<TVOZaECFFormaPagamento>();
    f->Indice = QString::fromLatin1(schalter::Dois(pos));
    f->Descricao = Descricao;
    TVOZaECFFormaPagamento* nova = f.get();
    // The entry must be in the list before the voucher is programmed, because
    // `ProgramaComprovanteNaoFiscal` looks the method up by its index and raises an error when it
    // is not there.
    fpFormasPagamentos->Add(std::move(f));
    if (PermiteVinculado) {
        QString descricao = Descricao;
        // Ties a voucher of the same name to this method, in the first free voucher slot: method 3
        // passes "V03". If the user declines the tie, the exception leaves here with the payment
        // method already programmed.
        ProgramaComprovanteNaoFiscal(descricao, QStringLiteral("V") + QString::fromLatin1(schalter::Dois(pos)), QString());
    }
    // Looked up again by index, so nothing depends on a pointer taken before the voucher call. The
    // flag is set only once that call has succeeded.
    nova = AchaFPGIndice(QString::fromLatin1(schalter::Dois(pos)));
    if (nova)
        nova->PermiteVinculado = PermiteVinculado;
}

void TVOZaECFSchalter::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    try {
        for (int i = 0; i <= 19; ++i) {
            fsBytesResp = 124;
            const QByteArray r = EnviaComando("\xE3" + schalter::Dois(i));
            const QString descricao = plat::AnsiParaTexto(schalter::Campo(r, 5, 20)).trimmed();
            if (schalter::Campo(r, 4, 1) != "S" || descricao.isEmpty())
                continue;
            auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            c->Indice = QString::fromLatin1(schalter::Dois(i));
            c->Descricao = descricao;
            c->PermiteVinculado = schalter::Campo(r, 30, 1) == "S";
            c->FormaPagamento = QString::fromLatin1(schalter::Campo(r, 31, 2));
            bool ok = false;
            // A counter that does not read is taken as 0, so that one bad field does not cost the
            // whole table.
            c->Contador = schalter::Campo(r, 34, 6).trimmed().toInt(&ok);
            if (!ok)
                c->Contador = 0;
            c->Total = schalter::Dinheiro(schalter::Campo(r, 48, 18));
            fpComprovantesNaoFiscais->Add(std::move(c));
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TVOZaECFSchalter::LerTotaisComprovanteNaoFiscal()
{
    CarregaComprovantesNaoFiscais();
}

// `Tipo` is either a set of letters or a tie to a payment method, given as a number or as V and
// two digits. Empty text stands for "DAC" and is sent as flags "SSSNN" with tie "-1"; "V03" and
// "3" both give "NNNNS" with tie "03".
void TVOZaECFSchalter::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    QString tipo = Tipo.toUpper();
    Descricao = Descricao.leftJustified(20, QLatin1Char(' '));
    int forma = -1;
    if (!tipo.isEmpty()) {
        bool ok = false;
        forma = tipo.toInt(&ok);
        if (!ok) {
            forma = -1;
            const qsizetype v = tipo.indexOf(QLatin1Char('V'));
            if (v >= 0) {
                // A V must be followed by the method's index. Text with neither a number nor a V
                // keeps `forma` at -1 and only sets flags.
                forma = tipo.mid(v + 1, 2).toInt(&ok);
                if (!ok)
                    throw EVOZaECFErro(
                        QStringLiteral("A impressora ") + fpModeloStr +
                        QStringLiteral(" necessita como \r\nparâmetro o Indice de uma Forma de Pagamento para permitir "
                                       "\r\no Vinculado.\r\n\r\nExperimente passar para o parametro Tipo \r\no valor "
                                       "\"V01\" onde 01 é o indice da Forma de Pagamento a \r\nser usada para o Vinculo."));
            }
        }
    } else {
        tipo = QStringLiteral("DAC");
    }
    TVOZaECFFormaPagamento* fpg = nullptr;
    if (forma >= 0) {
        // A tie replaces any other letters, so "DV03" sets the V flag alone.
        tipo = QStringLiteral("V");
        // 99 goes to the printer without a lookup and without the question below, and `fpg` stays
        // null for it.
        if (forma != 99) {
            fpg = AchaFPGIndice(QString::fromLatin1(schalter::Dois(forma)));
            if (!fpg)
                throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + QString::fromLatin1(schalter::Dois(forma)) +
                                   QStringLiteral(" não encontrada."));
        }
    }
    // The order of the letters is the order of the bytes in the command; V is the fifth, read back
    // as `flags.at(4)` for the new entry.
    QByteArray flags;
    for (const char letra : {'D', 'A', 'C', 'P', 'V'})
        flags += tipo.contains(QLatin1Char(letra)) ? 'S' : 'N';

    CarregaComprovantesNaoFiscais();
    int pos = schalter::Posicao(Posicao);
    if (pos < 0 || pos > 19) {
        pos = 0;
        while (AchaCNFIndice(QString::fromLatin1(schalter::Dois(pos))))
            ++pos;
    }
    if (pos > 19)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));

    // `fpg` is set whenever this branch runs, since the lookup above covered every index but 99.
    // Method 00 is tied without asking. The question comes before the command, so a refusal leaves
    // the voucher unprogrammed.
    if (forma > 0 && forma != 99) {
        const QString texto =
            QStringLiteral("Atenção. Você irá criar um vinculo entre:\r\nForma de Pagamento: ") + fpg->Descricao +
            QStringLiteral(" e o \r\nComprovante não Fiscal: ") + Descricao +
            QStringLiteral("\r\n\r\nDessa maneira, toda vez que a Forma de Pagamento for utilizada, será OBRIGATÓRIA a "
                           "emissao de um Comprovante Não Fiscal Vinculado. (Consulte o manual da ") +
            fpModeloStr + QStringLiteral(")\r\n\r\nContinua com a operação ?");
        if (plat::PerguntarSimNaoCancelar(QStringLiteral("Atenção"), texto) != plat::Resposta::Sim)
            throw EVOZaECFErro(QStringLiteral("Programaçao de Comprovante não Fiscal cancelada"));
    }
    // Without a tie "-1" fills the two-byte field, so the command keeps its length.
    const QByteArray tied = forma >= 0 ? schalter::Dois(forma) : QByteArray("-1");
    EnviaComando('#' + schalter::Dois(pos) + schalter::Texto(Descricao, 20) + QByteArray(20, ' ') + flags + tied);
    auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
    c->Indice = QString::fromLatin1(schalter::Dois(pos));
    c->Descricao = Descricao;
    c->PermiteVinculado = flags.at(4) == 'S';
    c->FormaPagamento = QString::fromLatin1(tied);
    fpComprovantesNaoFiscais->Add(std::move(c));
}
