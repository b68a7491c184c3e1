// The ICash driver's receipt and its rate, payment and voucher tables. The printer keeps the
// receipt's state and reports it in every reply: the driver keeps none of its own.
#include "VOZaECFICash.h"

#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>

#include <TextoAnsi.h>

namespace icash {

QByteArray Texto(const QString& t, int largura)
{
    return plat::TextoParaAnsi(t).leftJustified(largura, ' ', true);
}

QByteArray Inteiro(const plat::Decimal& v, int escala, int largura)
{
    plat::Decimal fator(1);
    for (int i = 0; i < escala; ++i)
        fator *= plat::Decimal(10);
    return QByteArray::number((v * fator).arredondado(0).parteInteira()).rightJustified(largura, '0');
}

QByteArray Zeros(int n, int largura)
{
    return QByteArray::number(n).rightJustified(largura, '0');
}

plat::Decimal Centavos(const QByteArray& campo)
{
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(campo.trimmed()), &ok);
    return ok ? v.dividido(plat::Decimal(100), 2) : plat::Decimal();
}

}  // namespace icash

namespace {

using plat::Decimal;
using icash::Centavos;
using icash::Inteiro;
using icash::Texto;
using icash::Zeros;

QByteArray Ansi(const QString& t)
{
    return plat::TextoParaAnsi(t);
}

QString Posicao(int i)
{
    return QString::number(i).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

// --- the receipt -------------------------------------------------------------------------------------

void TVOZaECFICash::AbreCupom()
{
    // The next paper-low check may warn at once.
    fpUltimaMsgPoucoPapel = QDateTime();
    fsSubtotalizado = false;
    Comando("200", 10);
    EnviaConsumidor();
}

void TVOZaECFICash::EnviaConsumidor()
{
    if (fpConsumidor->Enviado() || fpConsumidor->Documento().isEmpty())
        return;
    QString digitos;
    for (const QChar c : fpConsumidor->Documento())
        if (c.isDigit())
            digitos += c;
    digitos = digitos.trimmed();
    // The groups of a document as far as its digits reach.
    const auto grupos = [&digitos](std::initializer_list<std::pair<int, const char*>> partes) {
        QString r;
        int de = 0;
        for (const auto& [n, sep] : partes) {
            r += digitos.mid(de, n);
            de += n;
            r += QLatin1String(sep);
        }
        return r;
    };
    QString documento;
    if (digitos.size() <= 11)
        documento = QString(18, QLatin1Char(' ')) + grupos({{3, "."}, {3, "."}, {3, "-"}, {2, ""}});
    else
        documento = grupos({{2, "."}, {3, "."}, {3, "/"}, {4, "-"}, {2, ""}}) + QString(14, QLatin1Char(' '));
    Comando("2C" + Texto(fpConsumidor->Nome(), 30) + Texto(fpConsumidor->Endereco(), 79) + Ansi(documento), 5);
    fpConsumidor->SetEnviado(true);
}

void TVOZaECFICash::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                              const Decimal& Qtd, const Decimal& ValorUnitario, const Decimal& ValorDescontoAcrescimo,
                              const QString& Unidade, const QString& TipoDescontoAcrescimo,
                              const QString& DescontoAcrescimo, int)
{
    if (Qtd > Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    const int casas = ValorUnitario.arredondado(2) != ValorUnitario ? 3 : 2;
    const QByteArray resposta =
        Comando("21" + Texto(Codigo, 14) + Texto(Descricao, 28) + Inteiro(Qtd, 3, 7) + Texto(Unidade, 3) +
                    Inteiro(ValorUnitario, casas, 8) + QByteArray::number(casas) + Ansi(AliquotaECF),
                7);
    if (ValorDescontoAcrescimo.sinal() <= 0)
        return;

    // The item is sold: a number that does not read says so, and no adjustment is sent on a guess.
    const QByteArray numero = resposta.left(3);
    bool ok = false;
    const int item = numero.toInt(&ok);
    if (!ok || numero.size() < 3)
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\n\nItem vendido; desconto não aplicado: "
                                                 "Resposta inválida: %2")
                                      .arg(ModeloStr(), QString::fromLatin1(numero)));
    const bool desconto = DescontoAcrescimo == QLatin1String("D");
    QByteArray campo;
    if (TipoDescontoAcrescimo == QLatin1String("%"))
        campo = (desconto ? "1" : "3") + Inteiro(ValorDescontoAcrescimo, 2, 4) + QByteArray(12, '0');
    else
        campo = (desconto ? "2" : "4") + QByteArray("0000") + Inteiro(ValorDescontoAcrescimo, 2, 12);
    Comando("26" + campo + Zeros(item, 3), 4);
}

void TVOZaECFICash::CancelaItemVendido(int NumItem)
{
    Comando("25" + Zeros(NumItem, 3), 10);
}

void TVOZaECFICash::SubtotalizaCupom(const Decimal& DescontoAcrescimo, const QByteArray&)
{
    if (DescontoAcrescimo.ehZero()) {
        fsSubtotalizado = true;
        return;
    }
    const Decimal absoluto = DescontoAcrescimo.sinal() < 0 ? -DescontoAcrescimo : DescontoAcrescimo;
    Comando("27" + QByteArray(DescontoAcrescimo.sinal() < 0 ? "2" : "4") + "0000" + Inteiro(absoluto, 2, 12));
}

void TVOZaECFICash::EfetuaPagamento(const QString& CodFormaPagto, const Decimal& Valor, const QByteArray&, bool, int)
{
    Comando("22" + Ansi(CodFormaPagto) + Inteiro(Valor, 2, 13));
}

void TVOZaECFICash::FechaCupom(const QByteArray& Observacao, int)
{
    for (const QByteArray& bloco : BlocosObservacao(Observacao))
        Comando("23" + bloco, 6);
    EnviaConsumidor();
    Comando("17", 5);
}

QList<QByteArray> TVOZaECFICash::BlocosObservacao(const QByteArray& Observacao, int blocos) const
{
    const QList<QByteArray> linhas = QuebraPalavras(Observacao, fpColunas).mid(0, 8);
    QList<QByteArray> r;
    // Four lines to a block, each "0" and the line (a blank when there is none) in 48 characters.
    for (int bloco = 0; bloco < blocos && bloco * 4 < linhas.size(); ++bloco) {
        QByteArray campos;
        for (int i = 0; i < 4; ++i)
            campos += '0' + linhas.value(bloco * 4 + i, " ").leftJustified(48, ' ', true);
        r << campos;
    }
    return r;
}

void TVOZaECFICash::CancelaCupom(int)
{
    if (GetEstado() == estLivre)
        Comando("2A", 20);
    else
        Comando("29", 8);
}

Decimal TVOZaECFICash::GetSubtotal()
{
    return Centavos(Comando("2E").mid(0, 14));
}

Decimal TVOZaECFICash::GetTotalPago()
{
    return Centavos(Comando("2E").mid(28, 14));
}

// --- tax rates ---------------------------------------------------------------------------------------

void TVOZaECFICash::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    try {
        for (int i = 1; i <= 17; ++i) {
            const QByteArray r = Comando("67" + Zeros(18 + i, 3));
            const char tipo = r.isEmpty() ? ' ' : r.at(0);
            if (tipo != 'T' && tipo != 'S')
                continue;
            // "." or "," before the decimals.
            bool ok = false;
            const Decimal taxa = Decimal::deTexto(QString::fromLatin1(r.mid(1, 5).trimmed().replace(',', '.')), &ok);
            TVOZaECFAliquota* a = fpAliquotas->New();
            a->Indice = QLatin1Char(tipo) + Posicao(i);
            a->Aliquota = ok ? taxa : Decimal();
            a->SetTipo(QLatin1Char(tipo));
            a->Total = Centavos(r.mid(7, 13));
        }
    } catch (...) {
        // Half a list would pass for the printer's: the next use loads it again.
        fpAliquotas.reset();
        throw;
    }
}

void TVOZaECFICash::LerTotaisAliquota()
{
    CarregaAliquotas();
}

void TVOZaECFICash::ProgramaAliquota(const Decimal&, QChar, const QString&)
{
    throw EVOZaECFErro(QStringLiteral("ECF %1 só permite programação de Aliquotas em Estado de Intervenção técnica.")
                           .arg(ModeloStr()));
}

TVOZaECFAliquota* TVOZaECFICash::AchaICMSAliquota(QString& AliquotaICMS)
{
    QString codigo = AliquotaICMS;
    if (codigo.startsWith(QLatin1String("TT")))
        codigo.remove(0, 1);
    const QChar c = codigo.isEmpty() ? QChar() : codigo.at(0);
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        AliquotaICMS = QString(c + QStringLiteral("1")).leftJustified(7, QLatin1Char(' '));
        return nullptr;
    }
    if (c == QLatin1Char('S') || c == QLatin1Char('T'))
        codigo = QStringLiteral("T") + c + codigo.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    TVOZaECFAliquota* a = TVOZaECFClass::AchaICMSAliquota(codigo);
    AliquotaICMS = codigo;
    if (a)
        AliquotaICMS = a->Tipo() + a->Aliquota.arredondado(2).paraTextoBrasil(2, false).rightJustified(5, QLatin1Char('0')) +
                       QLatin1Char('%');
    return a;
}

// --- payment methods ---------------------------------------------------------------------------------

void TVOZaECFICash::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    try {
        for (int i = 1; i <= 10; ++i) {
            const QByteArray r = Comando("67" + Zeros(64 + i, 3));
            const QString descricao = plat::AnsiParaTexto(r.mid(15, 15)).trimmed();
            if (descricao.isEmpty())
                continue;
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            f->Indice = Posicao(i);
            f->Descricao = descricao;
            f->Total = Centavos(r.mid(0, 14));
            f->PermiteVinculado = r.mid(30, 1) == "1";
        }
    } catch (...) {
        fpFormasPagamentos.reset();
        throw;
    }
}

void TVOZaECFICash::LerTotaisFormaPagamento()
{
    CarregaFormasPagamento();
}

void TVOZaECFICash::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    QString posicao = Posicao;
    if (posicao.isEmpty()) {
        // The first slot no method holds: with a gap in the slots the count would name one in use.
        CarregaFormasPagamento();
        int livre = 1;
        while (livre <= 10 && AchaFPGIndice(::Posicao(livre)))
            ++livre;
        posicao = ::Posicao(livre);
    }
    Comando("0A" + Ansi(posicao) + Texto(Descricao, 15) + (PermiteVinculado ? "1" : "0"));
    CarregaFormasPagamento();
}

// --- vouchers ----------------------------------------------------------------------------------------

void TVOZaECFICash::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    try {
        for (int i = 1; i <= 20; ++i) {
            const QByteArray r = Comando("67" + Zeros(44 + i, 3));
            const QString descricao = plat::AnsiParaTexto(r.mid(18, 15)).trimmed();
            if (descricao.isEmpty())
                continue;
            TVOZaECFComprovanteNaoFiscal* n = fpComprovantesNaoFiscais->New();
            n->Indice = Posicao(i);
            n->Descricao = descricao;
            n->Total = Centavos(r.mid(0, 13));
            bool ok = false;
            const int contador = r.mid(14, 4).trimmed().toInt(&ok);
            n->Contador = ok ? contador : 0;
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TVOZaECFICash::LerTotaisComprovanteNaoFiscal()
{
    CarregaComprovantesNaoFiscais();
}

void TVOZaECFICash::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    QString posicao = Posicao;
    if (posicao.isEmpty()) {
        CarregaComprovantesNaoFiscais();
        int livre = 1;
        while (livre <= 20 && AchaCNFIndice(::Posicao(livre)))
            ++livre;
        posicao = ::Posicao(livre);
    }
    const QString tipo = Tipo.isEmpty() ? QStringLiteral("+") : Tipo;
    Comando("09" + Ansi(posicao) + (tipo == QLatin1String("+") ? "1" : "2") + Texto(Descricao, 15));
}
