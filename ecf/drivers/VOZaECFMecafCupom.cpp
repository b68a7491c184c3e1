// The Mecaf sale and tables: the receipt's commands by firmware family (open, item, subtotal,
// payments with the one linked receipt, close, cancel), and the rates, payment methods and
// vouchers read from the rate table and the registers and programmed one command each.
#include "VOZaECFMecaf.h"

#include "VOZaECFMecafTexto.h"

#include <TextoAnsi.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>

namespace mecaf {

QByteArray TextoPlano(const QByteArray& Ansi)
{
    return RemoverAcentosECF(Ansi);
}

QByteArray TextoPlano(const QString& Texto)
{
    return RemoverAcentosECF(plat::TextoParaAnsi(Texto));
}

// Splits at line breaks, then packs words greedily into lines of up to Colunas bytes. Each line in
// the result ends in a line feed, which is what FechaCupom counts. Colunas must be at least 1,
// because cutting that many bytes off a long word is what ends the inner loop.
QByteArray QuebraEmLinhas(const QByteArray& Texto, int Colunas, int MaxLinhas)
{
    QList<QByteArray> linhas;
    QByteArray t = Texto;
    t.replace("\r\n", "\n");
    t.replace('\r', '\n');
    for (const QByteArray& paragrafo : t.split('\n')) {
        QByteArray linha;
        for (QByteArray palavra : paragrafo.split(' ')) {
            // Runs of blanks shrink to one: the empty words that split yields between them are
            // skipped once the line has text, and leading ones leave the line empty.
            if (palavra.isEmpty() && !linha.isEmpty())
                continue;
            // A word wider than the line is cut, after the pending line is closed. With 40
            // columns, a word of 100 bytes gives two full lines, and its last 20 bytes start a
            // line that later words may share.
            while (palavra.size() > Colunas) {
                if (!linha.isEmpty())
                    linhas << linha;
                linhas << palavra.left(Colunas);
                palavra.remove(0, Colunas);
                linha.clear();
            }
            if (linha.isEmpty())
                linha = palavra;
            else if (linha.size() + 1 + palavra.size() <= Colunas)
                linha += ' ' + palavra;
            else {
                linhas << linha;
                linha = palavra;
            }
        }
        // An empty paragraph keeps its blank line, and an empty text still gives one line. A
        // paragraph of blanks alone gives a line only when it comes first.
        if (!linha.isEmpty() || linhas.isEmpty() || paragrafo.isEmpty())
            linhas << linha;
    }
    // A text that ends with a line break gives no empty line after it.
    if (linhas.size() > 1 && linhas.back().isEmpty() && t.endsWith('\n'))
        linhas.removeLast();
    QByteArray r;
    // Lines past MaxLinhas are dropped without an error.
    for (int i = 0; i < linhas.size() && i < MaxLinhas; ++i)
        r += Ajusta(linhas[i], Colunas) + '\n';
    return r;
}

}  // namespace mecaf

// --- tables ---------------------------------------------------------------------------------------

void TVOZaECFMecaf::CarregaAliquotas()
{
    // Register 86 holds a mask of 16 bits as two hexadecimal bytes, high byte first; bit i marks
    // rate i as type S. With "80" and "04" the mask is 0x8004, so rates 2 and 15 get the type. If
    // either byte does not read, the mask is 0 and no rate is marked.
    const QByteArray r86 = Registro(86);
    bool okH = false, okL = false;
    const int h = mecaf::Campo(r86, 8, 2).toInt(&okH, 16), l = mecaf::Campo(r86, 10, 2).toInt(&okL, 16);
    const int mascara = okH && okL ? (h << 8) | l : 0;
    // The table is asked for before the base call touches the list, so an exception from either
    // reading leaves the list as it was.
    const QByteArray tabela = EnviaComando("30");
    TVOZaECFClass::CarregaAliquotas();
    for (int i = 0; i < 16; ++i) {
        // Sixteen rates of four digits stand one after another from position 6, in hundredths:
        // "1800" is 18.00. A rate of zero is an unused slot and is skipped, but the index keeps
        // the printer's slot number, so the list may have gaps.
        const plat::Decimal taxa = plat::Decimal::deMantissa(mecaf::Numero(mecaf::Campo(tabela, 6 + 4 * i, 4)), 2);
        if (taxa.sinal() <= 0)
            continue;
        auto a = std::make_unique<TVOZaECFAliquota>();
        a->Indice = QStringLiteral("T") + QString::fromLatin1(mecaf::ZeroEsquerda(i, 2));
        a->Aliquota = taxa;
        if (mascara & (1 << i))
            a->SetTipo(QLatin1Char('S'));
        // The pointer is taken before the move, which empties a. Sequencia is set after Add, so
        // the slot number stands whatever Add does to that field.
        TVOZaECFAliquota* nova = a.get();
        fpAliquotas->Add(std::move(a));
        nova->Sequencia = quint8(i);
    }
}

void TVOZaECFMecaf::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    for (const auto& a : *fpAliquotas) {
        // The digits of the index are also the register's number: "T03" reads register 3. An index
        // without digits there is passed over, and a reply that does not begin with "+" leaves the
        // earlier total in place.
        const QByteArray n = a->Indice.mid(1, 2).toLatin1();
        if (!mecaf::SoDigitos(n))
            continue;
        const QByteArray r = Registro(n.toInt());
        if (r.startsWith('+'))
            a->Total = plat::Decimal::deMantissa(mecaf::Numero(mecaf::Campo(r, 6, 15)), 2);
    }
}

// Reloads the table so that the search for a free slot sees what the printer holds now. A position
// of 1 to 15 is used as asked; other text takes the first free slot from 1 up. Slot 0 is read by
// CarregaAliquotas but is not handed out here.
void TVOZaECFMecaf::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    const QByteArray taxa = mecaf::Escalado(Aliquota, 2, 4);
    const bool servico = Tipo.toUpper() == QLatin1Char('S');
    CarregaAliquotas();
    bool ok = false;
    int pos = Posicao.trimmed().toInt(&ok);
    if (!ok || pos < 1 || pos > 15) {
        pos = 1;
        while (pos <= 15 && AchaICMSIndice(QStringLiteral("T") + QString::fromLatin1(mecaf::ZeroEsquerda(pos, 2))))
            ++pos;
    }
    if (pos > 15)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    // Slot 3 at 18% goes as "46", "03", "1800", then "001" for type S or "000" otherwise. The list
    // gets the new rate only after the command returns, so an exception adds nothing.
    EnviaComando("46" + mecaf::ZeroEsquerda(pos, 2) + taxa + (servico ? "001" : "000"));
    auto a = std::make_unique<TVOZaECFAliquota>();
    a->Indice = QStringLiteral("T") + QString::fromLatin1(mecaf::ZeroEsquerda(pos, 2));
    a->Aliquota = Aliquota;
    if (servico)
        a->SetTipo(QLatin1Char('S'));
    fpAliquotas->Add(std::move(a));
}

TVOZaECFAliquota* TVOZaECFMecaf::AchaICMSAliquota(QString& AliquotaICMS)
{
    if (AliquotaICMS.startsWith(QLatin1String("TT")))
        AliquotaICMS.remove(0, 1);
    const QChar c = AliquotaICMS.isEmpty() ? QChar() : AliquotaICMS.at(0).toUpper();
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        AliquotaICMS = QString(c) + QStringLiteral("00");
        return nullptr;
    }
    // The base drops the first letter and looks the rest up as the printer's index ("T03").
    if (c == QLatin1Char('T'))
        AliquotaICMS = QStringLiteral("TT") + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

// Slots 0 to 15 are registers 50 to 65. One reply carries both the description (16 bytes from 6)
// and the total (15 digits of cents from 22). A blank description means a free slot.
void TVOZaECFMecaf::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    CarregaOuDescarta(fpFormasPagamentos, [this] {
        for (int p = 0; p < 16; ++p) {
            const QByteArray r = Registro(50 + p);
            const QString descricao = plat::AnsiParaTexto(mecaf::Campo(r, 6, 16)).trimmed();
            if (descricao.isEmpty())
                continue;
            auto f = std::make_unique<TVOZaECFFormaPagamento>();
            f->Indice = QString::fromLatin1(mecaf::ZeroEsquerda(p, 2));
            f->Descricao = descricao;
            f->Total = plat::Decimal::deMantissa(mecaf::Numero(mecaf::Campo(r, 22, 15)), 2);
            fpFormasPagamentos->Add(std::move(f));
        }
    });
}

// The totals come in the same registers as the descriptions, so refreshing them means loading the
// whole table again.
void TVOZaECFMecaf::LerTotaisFormaPagamento()
{
    CarregaFormasPagamento();
}

// Vouchers are slots 16 to 31 of the same table as the payment methods, so slot 16 is register 66
// and slot 31 is register 81.
void TVOZaECFMecaf::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaOuDescarta(fpComprovantesNaoFiscais, [this] {
        for (int p = 16; p < 32; ++p) {
            const QByteArray r = Registro(50 + p);
            const QString descricao = plat::AnsiParaTexto(mecaf::Campo(r, 6, 16)).trimmed();
            if (descricao.isEmpty())
                continue;
            auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            c->Indice = QString::fromLatin1(mecaf::ZeroEsquerda(p, 2));
            c->Descricao = descricao;
            c->Total = plat::Decimal::deMantissa(mecaf::Numero(mecaf::Campo(r, 22, 15)), 2);
            fpComprovantesNaoFiscais->Add(std::move(c));
        }
    });
}

void TVOZaECFMecaf::LerTotaisComprovanteNaoFiscal()
{
    CarregaComprovantesNaoFiscais();
}

namespace mecaf {

// The position asked, or the first free one from Primeira (Livre tells) when it is none of
// Minima..Maxima; Maxima + 1 when none is free.
template <class Livre>
int PosicaoTabela(const QString& Posicao, int Primeira, int Minima, int Maxima, Livre livre)
{
    bool ok = false;
    int pos = Posicao.trimmed().toInt(&ok);
    // A position within the range is returned without asking livre, so a slot already in use can
    // be chosen on purpose.
    if (ok && pos >= Minima && pos <= Maxima)
        return pos;
    pos = Primeira;
    while (pos <= Maxima && !livre(pos))
        ++pos;
    return pos;
}

// A description as the printer's table holds it: 16 characters, no byte that would end the frame.
QByteArray DescricaoTabela(QString& Descricao)
{
    // The caller's string is changed too: it is padded to 16 but not cut, and the programming
    // methods store it in their list. Only the returned bytes are held to 16.
    Descricao = Descricao.leftJustified(16, QLatin1Char(' '));
    return Ajusta(plat::TextoParaAnsi(SemBytesDeControle(Descricao)), 16);
}

}  // namespace mecaf

void TVOZaECFMecaf::ProgramaFormaPagamento(QString& Descricao, bool, const QString& Posicao)
{
    const QByteArray descricao = mecaf::DescricaoTabela(Descricao);
    CarregaFormasPagamento();
    // The search starts at slot 0, though the caller may ask only for 1 to 15; asking for "0"
    // therefore gives the first free slot.
    const int pos = mecaf::PosicaoTabela(Posicao, 0, 1, 15, [this](int p) {
        return !AchaFPGIndice(QString::fromLatin1(mecaf::ZeroEsquerda(p, 2)));
    });
    if (pos > 15)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    EnviaComando("29" + mecaf::ZeroEsquerda(pos, 2) + descricao);
    auto f = std::make_unique<TVOZaECFFormaPagamento>();
    f->Indice = QString::fromLatin1(mecaf::ZeroEsquerda(pos, 2));
    f->Descricao = Descricao;
    fpFormasPagamentos->Add(std::move(f));
}

void TVOZaECFMecaf::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString&, const QString& Posicao)
{
    const QByteArray descricao = mecaf::DescricaoTabela(Descricao);
    CarregaComprovantesNaoFiscais();
    const int pos = mecaf::PosicaoTabela(Posicao, 16, 16, 31, [this](int p) {
        return !AchaCNFIndice(QString::fromLatin1(mecaf::ZeroEsquerda(p, 2)));
    });
    if (pos > 31)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    // Command "29" also programs payment methods. The slot number alone tells them apart, so this
    // range must stay at 16 to 31.
    EnviaComando("29" + mecaf::ZeroEsquerda(pos, 2) + descricao);
    auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
    c->Indice = QString::fromLatin1(mecaf::ZeroEsquerda(pos, 2));
    c->Descricao = Descricao;
    fpComprovantesNaoFiscais->Add(std::move(c));
}

// --- the receipt ------------------------------------------------------------------------------------

void TVOZaECFMecaf::AbreCupom()
{
    fpUltimaMsgPoucoPapel = QDateTime();
    QByteArray documento;
    const QString doc = fpConsumidor->Documento();
    // Only the older family takes the buyer's document in the opening command.
    if (!VersaoNova() && !doc.isEmpty())
        documento = mecaf::Ajusta(plat::TextoParaAnsi(SemBytesDeControle(doc)), 28);
    EnviaComando("10" + documento, 8);
    // The command carries no name or address, so the buyer counts as sent only when the document
    // went and neither of those is filled in.
    fpConsumidor->SetEnviado(!documento.isEmpty() && fpConsumidor->Nome().trimmed().isEmpty() &&
                             fpConsumidor->Endereco().trimmed().isEmpty());
}

void TVOZaECFMecaf::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                              const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                              const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                              const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int)
{
    if (Qtd > plat::Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // Checked before sending, so a refused surcharge leaves the receipt untouched. A surcharge of
    // zero passes.
    if (ValorDescontoAcrescimo.sinal() > 0 && DescontoAcrescimo == QLatin1String("A"))
        throw EVOZaECFCMDInvalido(QStringLiteral("ECF %1 não permite Acréscimo por Item").arg(fpModeloStr));
    const QByteArray codigo = mecaf::Ajusta(plat::TextoParaAnsi(SemBytesDeControle(Codigo)), 13);
    const QByteArray unidade = mecaf::Ajusta(plat::TextoParaAnsi(SemBytesDeControle(Unidade)), 2);

    QByteArray marca, qtd, preco;
    if (VersaoNova()) {
        qtd = mecaf::Escalado(Qtd, 3, 6);
        marca = fsDescricaoGrande ? QByteArray() : QByteArray("-");
        preco = mecaf::Escalado(ValorUnitario, 2, 11);
    } else {
        // The older family has one more digit for the quantity: 1.5 goes as "0001500" here and as
        // "001500" in the newer one.
        qtd = mecaf::Escalado(Qtd, 3, 7);
        // A price of three decimals goes in thousandths under its own mark.
        if (ValorUnitario.arredondado(2) != ValorUnitario) {
            marca = "H";
            preco = mecaf::Escalado(ValorUnitario, 3, 11);
        } else {
            marca = "G";
            preco = mecaf::Escalado(ValorUnitario, 2, 11);
        }
    }
    // The discount field is sent even when it is zero. 10% goes as "%1000"; 1.50 in money goes as
    // "&" and 150 filled with zeros to 15 digits.
    const QByteArray desconto = TipoDescontoAcrescimo == QLatin1String("%")
                                    ? "%" + mecaf::Escalado(ValorDescontoAcrescimo, 2, 4)
                                    : "&" + mecaf::Escalado(ValorDescontoAcrescimo, 2, 15);

    QString d = Descricao;
    while (d.endsWith(QLatin1Char(' ')))
        d.chop(1);
    // 190 characters are five lines of 38, which keeps the line count below to a single digit.
    const QByteArray descricao = mecaf::TextoPlano(d.left(190));
    int linhas = 0;
    QByteArray texto;
    if (descricao.size() <= 20 || !fsDescricaoGrande) {
        texto = mecaf::Ajusta(descricao, 20);
    } else if (descricao.size() <= 38) {
        linhas = 1;
        texto = mecaf::Ajusta(descricao, 38);
    } else {
        // Rounds up to whole lines: 50 bytes give (50 + 37) / 38 = 2 lines, so the text is fitted
        // to 76. The count sent before the text must agree with its length; 0 stands for the short
        // field of 20.
        linhas = int((descricao.size() + 37) / 38);
        texto = mecaf::Ajusta(descricao, linhas * 38);
    }
    EnviaComando("11" + marca + qtd + preco + AliquotaECF.toLatin1() + desconto + unidade + codigo +
                     QByteArray::number(linhas) + texto,
                 2);
}

void TVOZaECFMecaf::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray&)
{
    const plat::Decimal valor = DescontoAcrescimo.sinal() < 0 ? -DescontoAcrescimo : DescontoAcrescimo;
    // The sign travels as a mark and the amount without sign: +2.00 is "06@&" and a discount of
    // 2.00 is "06&", each followed by 200 in 15 digits. Zero goes as a discount of nothing.
    EnviaComando("06" + QByteArray(DescontoAcrescimo.sinal() > 0 ? "@" : "") + "&" + mecaf::Escalado(valor, 2, 15), 2);
    fsVinculado = false;
}

void TVOZaECFMecaf::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                    const QByteArray& Observacao, bool ImprimeVinculado, int)
{
    // Allows one linked payment per receipt; SubtotalizaCupom and FechaCupom clear the flag.
    if (ImprimeVinculado) {
        if (fsVinculado)
            throw EVOZaECFErro(QStringLiteral("Já existe Forma de Pagamento com \ncomprovante NAO fiscal vinculado "
                                              "pendente. \nImpressora: %1 aceita apenas um \nComprovante não "
                                              "Fiscal Viculado por Cupom.")
                                   .arg(fpModeloStr));
        fsVinculado = true;
    }
    const QByteArray obs = VersaoNova() ? QByteArray() : mecaf::TextoPlano(Observacao);
    QByteArray linha;
    // The leading digit chooses the width: 42 bytes or more go as "4" with 80, and 2 to 41 as "2"
    // with 40. A single byte goes without a digit, and the newer family sends no note.
    if (obs.size() > 41)
        linha = "4" + mecaf::Ajusta(obs, 80);
    else if (obs.size() >= 2)
        linha = "2" + mecaf::Ajusta(obs, 40);
    else
        linha = obs;
    EnviaComando("07" + CodFormaPagto.toLatin1() + mecaf::Escalado(Valor, 2, 15) + linha, 5);

    // Overpaid: the printer gives the change only once a cash payment, even of nothing, is made.
    if (GetTotalPago() > GetSubtotal()) {
        const TVOZaECFFormaPagamento* dinheiro = AchaFPGDescricao(QStringLiteral("Dinheiro"), false, true, false);
        // Without a method named "Dinheiro", slot 00 stands in for cash. For a subtotal of 18.00
        // paid with 20.00, this sends "0700" and fifteen zeros.
        const QByteArray codigo = dinheiro ? dinheiro->Indice.toLatin1() : QByteArray("00");
        EnviaComando("07" + codigo + QByteArray(15, '0'), 5);
    }
}

void TVOZaECFMecaf::FechaCupom(const QByteArray& Observacao, int)
{
    const QByteArray texto = mecaf::QuebraEmLinhas(mecaf::TextoPlano(Observacao), fpColunas, 8);
    // The three digits count the padding and line feeds too: two lines of 48 columns give "098".
    // Eight lines fit in three digits up to 123 columns. The second argument grows with the lines,
    // so three lines give 10.
    EnviaComando("08S" + mecaf::ZeroEsquerda(texto.size(), 3) + texto, int(texto.count('\n')) + 7);
    fsVinculado = false;
}

void TVOZaECFMecaf::CancelaCupom(int)
{
    try {
        EnviaComando("14", 18);
    } catch (const EVOZaECFErro& e) {
        // A receipt without items cannot be cancelled: one item of a cent makes it cancellable.
        if (!e.mensagem().contains(QLatin1String("51")))
            throw;
        // Sells one unit at 0.01 with a discount of 0%, then cancels again; a second refusal is
        // not caught.
        VendeItem(QStringLiteral("00000"), QStringLiteral("CUPOM SERA CANCELADO"), QStringLiteral("NN"),
                  plat::Decimal(1), plat::Decimal::deMantissa(1, 2), plat::Decimal(), QString(), QStringLiteral("%"),
                  QStringLiteral("D"), -1);
        EnviaComando("14", 18);
    }
    FechaRelatorio();
}

void TVOZaECFMecaf::CancelaItemVendido(int NumItem)
{
    EnviaComando("12" + mecaf::ZeroEsquerda(NumItem, 3), 1);
}
