// The DataRegis fiscal receipt and the state file that carries it over a restart.
#include "VOZaECFDataRegis.h"
#include "VOZaECFDataRegisCampos.h"

#include <VOZaECFArquivoIni.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>

namespace {

// Sells, totals, pays and cancels a receipt by sending the printer a command and then updating the
// copy kept in the object, which goes to disk through fsIni. A sale stores the record it sent,
// since cancelling the item sends that same record again. A discount or surcharge on the whole
// receipt is held by SubtotalizaCupom and reaches the printer with the first payment. GetSubtotal
// combines the printer's figure with what is kept here. LeArqINI rebuilds the copy from the file,
// taking the printer's total where the two differ.
const QString DrSecaoECF = QStringLiteral("ECF");
const QString DrSecaoVariaveis = QStringLiteral("Variaveis");
const QString DrSecaoItens = QStringLiteral("Itens");

QString DrChaveItem(int n)
{
    // 7 gives "007"; a number above 999 keeps all its digits. VendeItem numbers items from 1
    // inside the record, while the keys of the state file count from 0.
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

// The footer's text in at most `linhas` lines of `colunas`, broken between words (a word longer
// than a line is cut).
QStringList DrQuebraPalavras(const QString& texto, int colunas, int linhas)
{
    QStringList r;
    for (const QString& paragrafo : QuebrasEmLF(texto).split(QLatin1Char('\n'))) {
        QString linha;
        for (QString palavra : paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // With 10 columns, a word of 23 letters gives two full lines and leaves 3 letters to
            // go on with. The line in progress is closed first, so the text keeps its order.
            while (palavra.size() > colunas) {
                if (!linha.isEmpty())
                    r << linha;
                linha.clear();
                r << palavra.left(colunas);
                palavra.remove(0, colunas);
            }
            // The 1 counts the space between words: with 10 columns, "hello world" needs 5 + 1 + 5
            // = 11 and is broken in two.
            if (linha.isEmpty())
                linha = palavra;
            else if (linha.size() + 1 + palavra.size() <= colunas)
                linha += QLatin1Char(' ') + palavra;
            else {
                r << linha;
                linha = palavra;
            }
        }
        if (!linha.isEmpty())
            r << linha;
    }
    // Lines beyond the limit are dropped, without an error.
    return r.mid(0, linhas);
}

}  // namespace

// --- the receipt ------------------------------------------------------------------------------------

void TVOZaECFDataRegis::AbreCupom()
{
    // The printer opens the receipt with its first item; a free printer means what is kept here
    // belongs to a receipt that is over.
    if (GetEstado() == estLivre)
        FechaCupom(QByteArray(), 0);
}

void TVOZaECFDataRegis::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                  const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                                  const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                  const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int)
{
    // 999.999 is the most that six digits with three decimals can hold; Digitos writes a longer
    // number whole, which would shift the fields after it.
    if (Qtd > plat::Decimal::deMantissa(999999, 3))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    const QString unidade = Unidade.left(2).leftJustified(2, QLatin1Char(' '));
    QString codigo = Codigo;
    if (Codigo.trimmed().size() < 6)
        codigo = Codigo.trimmed().rightJustified(6, QLatin1Char('0'));
    // The record goes into the state file as one line: no control byte of a description may break it.
    QString descricao = codigo + QLatin1Char(' ') + DrChaveItem(int(fsItensCupom.size()) + 1) + QLatin1Char(' ') +
                        SemBytesDeControle(Descricao.trimmed());
    // The description is filled or cut to 36 or 76 characters, so the fields after it start at a
    // known place.
    const int largura = fsDescricaoGrande && descricao.size() > 36 ? 76 : 36;
    descricao = descricao.leftJustified(largura, QLatin1Char(' '), true);

    const QByteArray quantidade = dataregis::Digitos(Qtd, 3, 6);
    QByteArray desconto = "0000";
    // A percentage goes with two decimals in four digits: 5.5 gives "0550".
    if (TipoDescontoAcrescimo == QLatin1String("%")) {
        desconto = dataregis::Digitos(ValorDescontoAcrescimo, 2, 4);
    } else if (!ValorDescontoAcrescimo.ehZero()) {
        // The printer takes a percentage: a value is turned into one of the item's total, and an
        // item of total 0 has none.
        const plat::Decimal base = ValorUnitario * Qtd;
        if (base.ehZero())
            throw EVOZaECFCMDInvalido(QStringLiteral("Erro. Parâmetros inválidos."));
        // The fraction with four decimals has the same digits as a percentage with two: 1.00 on an
        // item of 20.00 is 0.05, sent as "0500", that is 5%.
        desconto = dataregis::Digitos(ValorDescontoAcrescimo.dividido(base, 10), 4, 4);
    }

    const bool acrescimo = DescontoAcrescimo == QLatin1String("A");
    // A price that rounding to two decimals would change goes with three: 1.239 becomes 000001239,
    // while 12.50 becomes 000001250 under the two-decimal commands.
    const bool tresCasas = ValorUnitario != ValorUnitario.arredondado(2);
    char comando;
    QByteArray preco, sufixo;
    if (tresCasas) {
        comando = acrescimo ? 'w' : 'a';
        preco = dataregis::Digitos(ValorUnitario, 3, 9);
        sufixo = "A";
    } else {
        comando = acrescimo ? 'v' : 'A';
        preco = dataregis::Digitos(ValorUnitario, 2, 9);
    }
    // Kept without the command character and the suffix, because CancelaItemVendido sends these
    // same bytes after "b"; a change of layout here changes the cancellation too.
    QByteArray registro = descricao.toLatin1() + AliquotaECF.toLatin1() + quantidade + preco + desconto;
    if (familia() == Familia::V0506) {
        TVOZaECFUnidadeMedida* u = AchaUMDDescricao(unidade.trimmed());
        // A unit the table does not have is sold as UN; without UN either, it raises before
        // anything is sent.
        if (!u)
            u = AchaUMDDescricao(QStringLiteral("UN"));
        if (!u)
            throw EVOZaECFErro(QStringLiteral("Unidade de Medida não cadastrada"));
        registro += u->Indice.toLatin1().left(2);
    }
    const QByteArray cmd = comando + registro + sufixo;
    fpComandoLOG = "VendeItem";
    if (fsItensCupom.isEmpty()) {
        fsAguardaImpressao = true;
        EnviaComando(cmd, 10);
    } else {
        EnviaComando(cmd);
    }

    // A command that raises never gets here, so the list and totals stay as they were. A new item
    // drops the pending adjustment and the subtotal: the receipt has to be totalled again.
    fsDescontoAcrescimo = plat::Decimal();
    fsTotalPago = plat::Decimal();
    fsSubtotalizado = false;
    fsItensCupom << QString::fromLatin1(registro);
    const plat::Decimal bruto = Qtd * ValorUnitario;
    // Two-decimal prices truncate and three-decimal ones round: 1.555 × 1.99 = 3.09445 counts
    // 3.09, and 2 × 1.239 = 2.478 counts 2.48.
    fsTotalAcumulado += tresCasas ? bruto.arredondado(2)
                                  : (bruto * plat::Decimal(100)).arredondado(9).arredondado(0, plat::Decimal::Arredondamento::Truncar)
                                        .dividido(plat::Decimal(100), 2);
    // The first item rewrites the whole file, which removes the items of an earlier receipt; a
    // later one adds its own key, the second item being 001.
    if (fsItensCupom.size() == 1) {
        GravaArqINI();
    } else if (fsIni) {
        fsIni->WriteDecimal(DrSecaoVariaveis, QStringLiteral("TotalAcumulado"), fsTotalAcumulado);
        fsIni->WriteString(DrSecaoItens, DrChaveItem(int(fsItensCupom.size()) - 1), fsItensCupom.last());
        fsIni->Gravar();
    }
}

void TVOZaECFDataRegis::CancelaItemVendido(int NumItem)
{
    if (NumItem < 1 || NumItem > fsItensCupom.size())
        throw EVOZaECFErro(QStringLiteral("Item (") + DrChaveItem(NumItem) + QStringLiteral(") não encontrado"));
    fpComandoLOG = "CancelaItemVendido";
    // The item stays in the list, so the numbers of the later ones do not move and GetNumUltItem
    // still counts it.
    EnviaComando("b" + fsItensCupom.at(NumItem - 1).toLatin1());
    fsTotalAcumulado = GetSubtotal();
}

void TVOZaECFDataRegis::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    // Once something was paid the adjustment can no longer change, as it went with the first
    // payment.
    if (!fsTotalPago.ehZero())
        throw EVOZaECFErro(QStringLiteral("SubTotalizaCupom já efetuado"));
    ImprimeMensagemRodape(QString::fromLatin1(MensagemRodape));
    // Nothing about the adjustment is sent yet; it waits here, and in the file, for
    // EfetuaPagamento.
    fsDescontoAcrescimo = DescontoAcrescimo;
    fsTotalPago = plat::Decimal();
    fsSubtotalizado = true;
    GravaArqINI();
}

void TVOZaECFDataRegis::ImprimeMensagemRodape(const QString& Mensagem)
{
    if (Mensagem.trimmed().isEmpty())
        return;
    const QStringList linhas = DrQuebraPalavras(SemBytesDeControle(Mensagem, true), fpColunas, 6);
    // Six lines go in each case, the unused ones as "N" and blanks. They take 6 × (1 + fpColunas)
    // parameter bytes, 246 for 40 columns, and PreparaComando refuses more than 255.
    QByteArray cmd = "S";
    for (int i = 0; i < 6; ++i)
        cmd += i < linhas.size() ? "S" + linhas[i].leftJustified(fpColunas, QLatin1Char(' '), true).toLatin1()
                                 : "N" + QByteArray(fpColunas, ' ');
    fpComandoLOG = "ImprimeMensagemRodape";
    EnviaComando(cmd);
}

void TVOZaECFDataRegis::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                        const QByteArray& Observacao, bool, int)
{
    const QByteArray observacao = antiga() ? Observacao.leftJustified(18, ' ', true) : QByteArray();
    const QByteArray valor = dataregis::Digitos(Valor, 2, 14);
    QByteArray cmd;
    // A pending adjustment goes with this payment, its size in digits and its sign as "A" or "D".
    if (!fsDescontoAcrescimo.ehZero()) {
        const plat::Decimal ajuste = (fsDescontoAcrescimo.sinal() < 0 ? -fsDescontoAcrescimo : fsDescontoAcrescimo).arredondado(4);
        cmd = "c" + CodFormaPagto.toLatin1() + observacao + valor + dataregis::Digitos(ajuste, 2, 14) +
              (fsDescontoAcrescimo.sinal() > 0 ? "A" : "D");
    } else {
        cmd = "D" + CodFormaPagto.toLatin1() + observacao + valor;
    }
    fpComandoLOG = "EfetuaPagamento";
    fsAguardaImpressao = true;
    EnviaComando(cmd, 15);
    fsTotalAcumulado = plat::Decimal();
    // With -5.00 pending, a payment of 50.00 adds 55.00. The adjustment is then cleared, so the
    // next payment goes as a plain "D".
    fsTotalPago = fsTotalPago + Valor - fsDescontoAcrescimo;
    fsDescontoAcrescimo = plat::Decimal();
    GravaArqINI();
}

void TVOZaECFDataRegis::FechaCupom(const QByteArray&, int)
{
    // Nothing is sent to the printer: this forgets the receipt here and in the file.
    fsItensCupom.clear();
    fsSubtotalizado = false;
    fsTotalPago = plat::Decimal();
    fsDescontoAcrescimo = plat::Decimal();
    GravaArqINI();
}

void TVOZaECFDataRegis::CancelaCupom(int)
{
    bool cancelar = true;
    switch (GetEstado()) {
    case estVenda: {
        // A receipt still in sale is first totalled and paid in full with form "00", and then
        // cancelled. The subtotal is read before SubtotalizaCupom replaces the pending adjustment.
        const plat::Decimal subtotal = GetSubtotal();
        SubtotalizaCupom(plat::Decimal(), QByteArray());
        EfetuaPagamento(QStringLiteral("00"), subtotal, QByteArray(), false, 0);
        // A receipt of total 0 is closed by that payment; the printer refuses to cancel it.
        cancelar = !subtotal.ehZero();
        break;
    }
    case estPagamento: EfetuaPagamento(QStringLiteral("00"), GetSubtotal(), QByteArray(), false, 0); break;
    default: break;
    }
    if (cancelar) {
        fpComandoLOG = "CancelaCupom";
        fsAguardaImpressao = true;
        EnviaComando("F", 20);
    }
    fsItensCupom.clear();
    fsTotalPago = plat::Decimal();
    fsDescontoAcrescimo = plat::Decimal();
    fsTotalAcumulado = plat::Decimal();
    GravaArqINI();
}

plat::Decimal TVOZaECFDataRegis::GetSubtotal()
{
    fpComandoLOG = "GetSubtotal";
    const QString r = QString::fromLatin1(EnviaComando("C"));
    // The reply is a letter and 14 digits in cents: "S00000000010000" is 100.00. Anything but
    // digits there gives 0.
    const QString digitos = r.mid(1, 14);
    bool ok = !digitos.isEmpty();
    for (const QChar c : digitos)
        ok = ok && c.isDigit();
    if (!ok)
        return {};
    // The adjustment is signed: with -5.00 pending, "S" and 100.00 give 95.00 when nothing was
    // paid.
    const plat::Decimal v = dataregis::Centavos(digitos) + fsDescontoAcrescimo;
    if (r.startsWith(QLatin1Char('S')))
        return (GetTotalPago() + v).arredondado(2);
    // "T" is taken off what was paid: 100.00 paid and 20.00 in the reply give 80.00.
    if (r.startsWith(QLatin1Char('T')))
        return (GetTotalPago() - v).arredondado(2);
    return {};
}

plat::Decimal TVOZaECFDataRegis::GetTotalPago()
{
    return fsTotalPago;
}

int TVOZaECFDataRegis::GetNumUltItem()
{
    return int(fsItensCupom.size());
}

// --- the state file ---------------------------------------------------------------------------------

void TVOZaECFDataRegis::GravaArqINI()
{
    // Before LeArqINI creates fsIni there is no file to write, and the state lives in memory
    // alone.
    if (!fsIni)
        return;
    if (fsNumSerie.isEmpty())
        GetNumSerie();
    fsIni->WriteString(DrSecaoECF, QStringLiteral("NumECF"), fsNumECF);
    fsIni->WriteString(DrSecaoECF, QStringLiteral("NumSerie"), fsNumSerie);
    fsIni->WriteDecimal(DrSecaoVariaveis, QStringLiteral("TotalPago"), fsTotalPago);
    fsIni->WriteDecimal(DrSecaoVariaveis, QStringLiteral("DescontoAcrescimo"), fsDescontoAcrescimo);
    fsIni->WriteBool(DrSecaoVariaveis, QStringLiteral("Subtotalizado"), fsSubtotalizado);
    fsIni->WriteDecimal(DrSecaoVariaveis, QStringLiteral("TotalAcumulado"), fsTotalAcumulado);
    // Erased first, so a shorter list leaves no keys of a longer one behind. The clearing below
    // also empties the list in memory: GetNumUltItem gives 0 after a payment.
    fsIni->EraseSection(DrSecaoItens);
    // Once paid, no item can be cancelled: the items are of no more use.
    if (!fsTotalPago.ehZero())
        fsItensCupom.clear();
    for (int i = 0; i < fsItensCupom.size(); ++i)
        fsIni->WriteString(DrSecaoItens, DrChaveItem(i), fsItensCupom.at(i));
    fsIni->Gravar();
}

void TVOZaECFDataRegis::LeArqINI()
{
    fsItensCupom.clear();
    fsTotalPago = fsDescontoAcrescimo = fsTotalAcumulado = plat::Decimal();
    fsSubtotalizado = false;
    // Asked while the kept fields are blank, so nothing from an earlier activation weighs on the
    // answer.
    const TVOZaECFEstado estado = GetEstado();
    fsIni = std::make_unique<TVOZaECFArquivoIni>(fsArqINI);
    fsIni->Carregar();
    // fsIni already exists by now, so later steps can create the file. Without one, the total
    // comes from the printer and the items stay unknown.
    if (!fsIni->Existe()) {
        if (estado == estVenda)
            fsTotalAcumulado = GetSubtotal();
        return;
    }
    GetNumECF();
    GetNumSerie();
    // Another printer's file (its number or serial differs) tells nothing of this one.
    if (fsIni->ReadString(DrSecaoECF, QStringLiteral("NumECF"), QString()).trimmed() != fsNumECF.trimmed() ||
        fsIni->ReadString(DrSecaoECF, QStringLiteral("NumSerie"), QString()).trimmed() != fsNumSerie.trimmed())
        return;
    fsTotalPago = fsIni->ReadDecimal(DrSecaoVariaveis, QStringLiteral("TotalPago"), plat::Decimal());
    fsDescontoAcrescimo = fsIni->ReadDecimal(DrSecaoVariaveis, QStringLiteral("DescontoAcrescimo"), plat::Decimal());
    fsSubtotalizado = fsIni->ReadBool(DrSecaoVariaveis, QStringLiteral("Subtotalizado"), false);
    fsTotalAcumulado = fsIni->ReadDecimal(DrSecaoVariaveis, QStringLiteral("TotalAcumulado"), plat::Decimal());
    // The payments and the adjustment must be loaded before this, because GetSubtotal adds them
    // in; the printer's figure wins.
    if (fsTotalAcumulado > plat::Decimal()) {
        const plat::Decimal subtotal = GetSubtotal();
        if (fsTotalAcumulado != subtotal)
            fsTotalAcumulado = subtotal;
    }
    if (estado == estVenda) {
        // Keys are read from 000 until one is missing, which gives back the end mark; a gap would
        // hide the items after it.
        for (int i = 0;; ++i) {
            const QString v = fsIni->ReadString(DrSecaoItens, DrChaveItem(i), QStringLiteral("*FIM*"));
            if (v == QLatin1String("*FIM*"))
                break;
            fsItensCupom << v;
        }
        return;
    }
    // Outside a sale the stored items and total are stale and leave the file; what was paid and
    // the adjustment stay.
    fsIni->EraseSection(DrSecaoItens);
    fsIni->WriteDecimal(DrSecaoVariaveis, QStringLiteral("TotalAcumulado"), plat::Decimal());
    fsIni->Gravar();
}
