// The Sweda driver's tables: tax rates, payment forms, managerial reports and non-fiscal receipts,
// loaded from the printer's table readings ("29x", answered ".+T") with their totals from its
// counter readings ("27x", answered ".+C"), programmed, and the tax codes resolved.
#include "VOZaECFSweda.h"

#include <VOZaECFTabelas.h>
#include <VOZaErros.h>

#include <TextoAnsi.h>

namespace swedatabelas {
namespace {

// Pads to two digits, 7 as "07"; a longer number is not cut.
QByteArray doisDigitos(int n)
{
    return QByteArray::number(n).rightJustified(2, '0');
}

// The default answers for a blank or non-numeric field, which lets a caller tell "not given" from
// zero by passing -1.
int numero(const QByteArray& campo, int padrao = 0)
{
    bool ok = false;
    const int n = campo.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

// "1800" as 18.00, "000000001234" as 12.34: hundredths; unreadable is 0.
plat::Decimal centesimos(const QByteArray& campo)
{
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(campo.trimmed()), &ok);
    return ok ? (v * plat::Decimal::deMantissa(1, 2)).arredondado(2) : plat::Decimal();
}

// Pads and also cuts, so the result is exactly largura bytes. The tables sent to the printer are
// addressed by multiples of this width, and one longer text would shift all the entries after it.
QByteArray campoTexto(const QString& s, int largura)
{
    return TVOZaECFSweda::TextoSeguro(plat::TextoParaAnsi(s)).leftJustified(largura, ' ', true);
}

}  // namespace
}  // namespace swedatabelas

using namespace swedatabelas;

// De and Ate are positions counted from 1, both included: 49 to 76 gives 28 bytes. A reply without
// the expected prefix clears Aceita and yields an empty array, so callers chain readings by
// testing the flag before each next one.
QByteArray TVOZaECFSweda::Leitura(const QByteArray& cmd, const QByteArray& Prefixo, int De, int Ate, bool& Aceita)
{
    fpComandoLOG = "Leitura " + cmd;
    const QByteArray r = SemFecho(EnviaComando(cmd));
    Aceita = r.startsWith(Prefixo);
    return Aceita ? Trecho(r, De, Ate - De + 1) : QByteArray();
}

// --- tax rates ---------------------------------------------------------------------------------------

void TVOZaECFSweda::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    CarregaOuDescarta(fpAliquotas, [this] {
        // From swdB on an entry has 7 bytes, before that 16. The three ranges must add up to 15
        // entries: 28 + 49 + 28 = 105 = 15 x 7 in the short layout, and 64 + 112 + 64 = 240 = 15 x
        // 16 in the long one.
        const bool curta = fsVersaoSweda >= swdB;
        bool ok = false;
        QByteArray dados = Leitura("293", ".+T", 49, curta ? 76 : 112, ok);
        if (ok)
            dados += Leitura("294", ".+T", 8, curta ? 56 : 119, ok);
        if (ok)
            dados += Leitura("295", ".+T", 8, curta ? 35 : 71, ok);
        const int largura = curta ? 7 : 16;
        for (int i = 0; i < 15; ++i) {
            const QByteArray e = Trecho(dados, i * largura + 1, largura);
            const char tipo = e.at(0);
            // Unused entries are skipped rather than ending the loop, so a rate after a gap is
            // still loaded, and its index comes from the entry itself.
            if (numero(e.mid(1, 2)) <= 0 || (tipo != 'T' && tipo != 'S'))
                continue;
            auto a = std::make_unique<TVOZaECFAliquota>();
            a->Indice = QString::fromLatin1(e.left(3));
            // The short entry has the rate right after the index, "T011800" being T01 at 18.00;
            // the long one has it at offset 8.
            a->Aliquota = centesimos(curta ? e.mid(3, 4) : e.mid(8, 4));
            if (tipo == 'S')
                a->SetTipo(QLatin1Char('S'));
            fpAliquotas->Add(std::move(a));
        }
    });
}

void TVOZaECFSweda::LerTotaisAliquota()
{
    TVOZaECFAliquotas* lista = Aliquotas();
    if (fsVersaoSweda < swdB || !lista)
        return;
    // The readings give 1 + 7 + 7 = 15 entries of 15 bytes. The total is the last 12 bytes of
    // each, hence the start at 15 * i + 4, and goes to the rate at the same place in the list.
    bool ok = false;
    QByteArray dados = Leitura("273", ".+C", 94, 108, ok);
    if (ok)
        dados += Leitura("274", ".+C", 8, 112, ok);
    if (ok)
        dados += Leitura("275", ".+C", 8, 112, ok);
    for (int i = 0; i < lista->Count(); ++i)
        lista->GetObject(i)->Total = centesimos(Trecho(dados, 15 * i + 4, 12));
}

void TVOZaECFSweda::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    plat::Decimal cem = Aliquota * plat::Decimal(100);
    // The rate travels as four digits in hundredths: 7.00 becomes "0700" and 18.00 becomes "1800".
    const QByteArray taxa = QByteArray::number(cem.arredondado(0).parteInteira()).rightJustified(4, '0');
    const QChar tipo = Tipo.toUpper();
    // The list is read again first, so the search for a free position works on what the printer
    // holds now.
    CarregaAliquotas();

    bool ok = false;
    int posicao = Posicao.trimmed().toInt(&ok);
    // A position from 1 to 15 is taken as given; anything else starts the search. T and S rates
    // share the same fifteen numbers, so a position is free only when neither T nor S has it.
    if (!ok || posicao < 1 || posicao > 15) {
        posicao = 0;
        for (int i = 1; i <= 15 && posicao == 0; ++i) {
            const QString n = QString::fromLatin1(doisDigitos(i));
            if (!AchaICMSIndice(QStringLiteral("T") + n) && !AchaICMSIndice(QStringLiteral("S") + n))
                posicao = i;
        }
        if (posicao == 0)
            throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    }
    // Any type other than S is programmed as T. For T at position 3 and 18.00 the command is
    // "33T031800".
    const char letra = tipo == QLatin1Char('S') ? 'S' : 'T';
    EnviaComando("33" + QByteArray(1, letra) + doisDigitos(posicao) + taxa);

    // The new rate is appended to the list here, without another reading of the table.
    auto a = std::make_unique<TVOZaECFAliquota>();
    a->Indice = QLatin1Char(letra) + QString::fromLatin1(doisDigitos(posicao));
    a->Aliquota = Aliquota;
    a->SetTipo(QLatin1Char(letra));
    Aliquotas()->Add(std::move(a));
}

// Leaves in AliquotaICMS the code that applies, even when it returns null: for a non-taxed
// totalizer the caller gets no rate object but does get the printer's code. A doubled letter is
// first reduced, so "TT01" and "T01" both reach the base search as "TT01", and "SS02" and "S02"
// both as "TS02".
TVOZaECFAliquota* TVOZaECFSweda::AchaICMSAliquota(QString& AliquotaICMS)
{
    QString codigo = AliquotaICMS;
    const QString dois = codigo.left(2);
    if (dois == QLatin1String("TT") || dois == QLatin1String("SS"))
        codigo = codigo.mid(1, 5).trimmed();

    // The non-taxed totalizers by the printer's own codes: no rate answers for them.
    QString daImpressora;
    // The two-letter service codes must be tested before the plain S, which would otherwise take
    // "SF1" as a service rate and turn it into "TSF1".
    if (codigo.startsWith(QLatin1String("SF")))
        daImpressora = QStringLiteral("FS1");
    else if (codigo.startsWith(QLatin1String("SN")))
        daImpressora = QStringLiteral("NS1");
    else if (codigo.startsWith(QLatin1String("SI")))
        daImpressora = QStringLiteral("IS1");
    else if (codigo.startsWith(QLatin1Char('F')))
        daImpressora = QStringLiteral("F  ");
    else if (codigo.startsWith(QLatin1Char('I')))
        daImpressora = QStringLiteral("I  ");
    else if (codigo.startsWith(QLatin1Char('N')))
        daImpressora = QStringLiteral("N  ");
    else if (codigo.startsWith(QLatin1Char('S')))
        codigo = QStringLiteral("TS") + codigo.mid(1, 2).leftJustified(2, QLatin1Char(' '));
    else if (codigo.startsWith(QLatin1Char('T')))
        codigo = QStringLiteral("TT") + codigo.mid(1, 2);
    if (!daImpressora.isEmpty()) {
        AliquotaICMS = daImpressora;
        return nullptr;
    }
    AliquotaICMS = codigo;
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

// --- payment forms -----------------------------------------------------------------------------------

void TVOZaECFSweda::CarregaFormasPagamento()
{
    QByteArray dados;
    bool ok = false;
    // From swdD on the readings already hold 16-byte entries, flag first: 3 + 7 + 6 + 4 = 20
    // forms. The other branch builds the same shape for at most 3 + 7 = 10, so one loop below
    // serves both.
    if (fsVersaoSweda >= swdD) {
        dados = Leitura("295", ".+T", 36, 83, ok);
        if (ok)
            dados += Leitura("296", ".+T", 8, 119, ok);
        if (ok)
            dados += Leitura("29Q", ".+T", 8, 103, ok);
        if (ok)
            dados += Leitura("29R", ".+T", 8, 71, ok);
    } else {
        // Flags and descriptions stand apart in these readings: each entry is put together as
        // flag + description, a missing flag allowing a linked receipt.
        const auto flag = [](const QByteArray& r, int posicao) {
            const char c = Trecho(r, posicao, 1).at(0);
            // Tells a blank inside the reply from a position past its end; only the latter becomes
            // "S".
            return c == ' ' && posicao > r.size() ? 'S' : c;
        };
        fpComandoLOG = "Leitura 295";
        const QByteArray r295 = SemFecho(EnviaComando("295"));
        if (r295.startsWith(".+T")) {
            const int inicio = fsVersaoSweda <= swdA ? 72 : 36;
            for (int k = 0; k < 3; ++k)
                dados += flag(r295, 81 + k) + Trecho(r295, inicio + 15 * k, 15);
            fpComandoLOG = "Leitura 296";
            const QByteArray r296 = SemFecho(EnviaComando("296"));
            if (r296.startsWith(".+T"))
                for (int k = 0; k < 7; ++k)
                    dados += flag(r296, 113 + k) + Trecho(r296, 8 + 15 * k, 15);
        }
    }

    TVOZaECFClass::CarregaFormasPagamento();
    for (int i = 0; i < 20; ++i) {
        QByteArray e = Trecho(dados, 16 * i + 1, 16);
        while (e.endsWith(' '))
            e.chop(1);
        const QByteArray descricao = e.mid(1, 15);
        // The first empty description ends the table, so the list has no gaps and place i always
        // matches entry i, which LerTotaisFormaPagamento depends on. Leaving here also protects
        // e.at(0) below, since a wholly blank entry has been stripped to nothing.
        if (descricao.isEmpty())
            break;
        auto f = std::make_unique<TVOZaECFFormaPagamento>();
        f->Indice = QString::fromLatin1(doisDigitos(i + 1));
        f->Descricao = plat::AnsiParaTexto(descricao);
        f->PermiteVinculado = e.at(0) != 'N';
        fpFormasPagamentos->Add(std::move(f));
    }
}

// Each 16-byte entry has its total in the last 12 bytes. The first two readings cover 7 + 3 = 10
// forms. Versions before swdB keep their totals untouched.
void TVOZaECFSweda::LerTotaisFormaPagamento()
{
    if (fsVersaoSweda < swdB)
        return;
    TVOZaECFFormasPagamento* lista = FormasPagamento();
    if (!lista)
        return;
    bool ok = false;
    QByteArray dados = Leitura("276", ".+C", 8, 119, ok);
    if (ok)
        dados += Leitura("277", ".+C", 8, 55, ok);
    if (ok && fsVersaoSweda == swdST) {
        const QByteArray totais = Leitura("27L", ".+C", 8, 127, ok);
        // 27L brings ten bare 12-byte totals. Four filler bytes before each give them the 16-byte
        // step of the entries above, so form 11, at i = 10, is read from position 165 like the
        // others.
        for (int k = 0; ok && k < 10; ++k)
            dados += "0000" + totais.mid(12 * k, 12);
    }
    for (int i = 0; i < lista->Count(); ++i)
        lista->GetObject(i)->Total = centesimos(Trecho(dados, 16 * i + 5, 12));
}

void TVOZaECFSweda::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    // Versions before swdD always get a form that allows a linked receipt, whatever was asked. The
    // flag byte itself is written from swdC on, which makes an entry 16 bytes instead of 15.
    const bool permite = fsVersaoSweda < swdD ? true : PermiteVinculado;
    const bool comFlag = fsVersaoSweda >= swdC;
    const QByteArray nova = (comFlag ? QByteArray(permite ? "S" : "N") : QByteArray()) + campoTexto(Descricao, 15);

    QByteArray tabela;
    // For swdST the command carries the new form alone. For swdC and swdD it carries the forms
    // already loaded plus the new one, so those must be read from the printer first.
    if (fsVersaoSweda == swdST) {
        tabela = nova;
    } else {
        CarregaFormasPagamento();
        if (fsVersaoSweda == swdC || fsVersaoSweda == swdD)
            for (const auto& f : *fpFormasPagamentos)
                tabela += QByteArray(f->PermiteVinculado ? "S" : "N") + campoTexto(f->Descricao, 15);
        bool ok = false;
        const int p = Posicao.trimmed().toInt(&ok);
        if (ok && p >= 1 && p <= 10)
            tabela.insert(qMin<qsizetype>(comFlag ? 16 * p - 16 : 15 * p - 15, tabela.size()), nova);
        else
            tabela += nova;
        // Ten entries is the limit, 160 bytes with flags or 150 without; it is checked before
        // anything is sent.
        if (tabela.size() > (comFlag ? 160 : 150))
            throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    }
    EnviaComando("39" + tabela);
    // The printer numbers its forms in its own order: the list is read again, so a later payment
    // never takes another form's index.
    CarregaFormasPagamento();
}

// --- managerial reports ------------------------------------------------------------------------------

void TVOZaECFSweda::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
    // Without MFD there are no entries to read, and the list stays as the base call left it.
    if (!fpMFD)
        return;
    CarregaOuDescarta(fpRelatoriosGerenciais, [this] {
        bool ok = false;
        // Three readings of 120 bytes and one of 90 give 450, thirty descriptions of 15. The
        // counters come in one reading of 120 bytes, four for each report, and are asked for only
        // when all the descriptions were accepted.
        QByteArray descricoes = Leitura("29M", ".+T", 8, 127, ok);
        if (ok)
            descricoes += Leitura("29N", ".+T", 8, 127, ok);
        if (ok)
            descricoes += Leitura("29O", ".+T", 8, 127, ok);
        if (ok)
            descricoes += Leitura("29P", ".+T", 8, 97, ok);
        QByteArray contadores;
        if (ok)
            contadores = Leitura("27K", ".+C", 8, 127, ok);
        for (int i = 1; i <= 30; ++i) {
            const QByteArray e = Trecho(descricoes, 15 * (i - 1) + 1, 15);
            const QByteArray descricao = e.trimmed();
            // An entry never programmed reads as 0xFF bytes.
            if (descricao.isEmpty() || quint8(e.at(1)) == 0xFF)
                continue;
            auto rg = std::make_unique<TVOZaECFRelatorioGerencial>();
            // The index is the entry's place in the printer and not in the list: with entry 4
            // empty, entry 5 is still "05", and its counter is still read from position 17.
            rg->Indice = QString::fromLatin1(doisDigitos(i));
            rg->Descricao = plat::AnsiParaTexto(descricao);
            rg->Contador = numero(Trecho(contadores, 4 * (i - 1) + 1, 4));
            fpRelatoriosGerenciais->Add(std::move(rg));
        }
    });
}

void TVOZaECFSweda::LerTotaisRelatoriosGerenciais()
{
    CarregaRelatoriosGerenciais();
}

void TVOZaECFSweda::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    // Loaded first because both the duplicate check and the search for a free index look in this
    // list.
    CarregaRelatoriosGerenciais();
    Descricao = Descricao.trimmed();
    // A blank or unreadable position becomes -1, which is below 2 and so starts the search.
    int posicao = numero(Posicao.toLatin1(), -1);
    if (!fpMFD)
        throw EVOZaECFErro(QStringLiteral("Impressoras sem MFD não suportam Programação de Relatórios Gerenciais"));
    if (AchaRGDescricao(Descricao, true, true))
        throw EVOZaECFErro(QStringLiteral("Relatório Gerencial (") + Descricao + QStringLiteral(") já existe."));
    if (posicao < 2 || posicao > 30) {
        posicao = 0;
        // Starts at 2, so index 01 never counts as free. With 02 to 30 all taken it throws before
        // any command goes out.
        for (int i = 2; i <= 30 && posicao == 0; ++i)
            if (!AchaRGIndice(QString::fromLatin1(doisDigitos(i))))
                posicao = i;
        if (posicao == 0)
            throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novos RGs"));
    }
    EnviaComando("32" + campoTexto(Descricao, 15));
    // Read back so that the new report appears under the index the printer gave it.
    CarregaRelatoriosGerenciais();
}

// --- non-fiscal receipts -----------------------------------------------------------------------------

void TVOZaECFSweda::CarregaComprovantesNaoFiscais()
{
    bool ok = false;
    QByteArray dados = Leitura("297", ".+T", 8, 127, ok);
    if (ok)
        dados += Leitura("298", ".+T", 8, 127, ok);
    // Older versions have 8 + 8 + 4 = 20 entries of 15 bytes; from swdB on the table runs on
    // through 29D. The ok test before each reading stops the chain at the first refusal, so a
    // partial table never reaches the loop below.
    if (ok && fsVersaoSweda >= swdB) {
        for (const char* cmd : {"299", "29A", "29B", "29C"})
            if (ok)
                dados += Leitura(cmd, ".+T", 8, 127, ok);
        if (ok)
            dados += Leitura("29D", ".+T", 8, 67, ok);
    } else if (ok) {
        dados += Leitura("299", ".+T", 8, 67, ok);
    }
    // A reading refused leaves the list as it was.
    if (!ok)
        return;

    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    const int entradas = fsVersaoSweda >= swdB ? 50 : 20;
    for (int i = 1; i <= entradas; ++i) {
        const QByteArray descricao = Trecho(dados, 15 * i - 14, 15).trimmed();
        if (descricao.isEmpty())
            continue;
        auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
        // The first two entries are indexed by letter, with a trailing blank, and numbering starts
        // at the third: entry 3 is "01" and entry 10 is "08". Empty entries are skipped without
        // changing the numbers of those after them.
        c->Indice = i == 1 ? QStringLiteral("A ") : i == 2 ? QStringLiteral("B ") : QString::fromLatin1(doisDigitos(i - 2));
        c->Descricao = plat::AnsiParaTexto(descricao);
        fpComprovantesNaoFiscais->Add(std::move(c));
    }
}

// Falls back to comparing trimmed indices when the base search fails, so "A" finds the receipt
// stored as "A ". A blank search text matches nothing in this second pass.
TVOZaECFComprovanteNaoFiscal* TVOZaECFSweda::AchaCNFIndice(const QString& Indice)
{
    if (TVOZaECFComprovanteNaoFiscal* c = TVOZaECFClass::AchaCNFIndice(Indice))
        return c;
    const QString procurado = Indice.trimmed();
    TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();
    for (int i = 0; lista && !procurado.isEmpty() && i < lista->Count(); ++i)
        if (lista->GetObject(i)->Indice.trimmed() == procurado)
            return lista->GetObject(i);
    return nullptr;
}

void TVOZaECFSweda::LerTotaisComprovanteNaoFiscal()
{
    if (fsVersaoSweda < swdB)
        return;
    TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();
    if (!lista)
        return;
    bool ok = false;
    // This reading starts at 88, past the payment form totals that LerTotaisFormaPagamento takes
    // from the same 277. The entries add up to 2 + 42 + 6 = 50, each with a 4-digit counter and a
    // 12-digit total.
    QByteArray dados = Leitura("277", ".+C", 88, 119, ok);
    for (const char* cmd : {"278", "279", "27A", "27B", "27C", "27D"})
        if (ok)
            dados += Leitura(cmd, ".+C", 8, 119, ok);
    if (ok)
        dados += Leitura("27E", ".+C", 8, 103, ok);
    // The totals begin with the third receipt: the first two are the printer's own.
    for (int i = 2; i < lista->Count(); ++i) {
        // List item 2 takes the first entry, item 3 the one from position 17, and so on.
        const QByteArray e = Trecho(dados, 16 * (i - 2) + 1, 16);
        TVOZaECFComprovanteNaoFiscal* c = lista->GetObject(i);
        c->Contador = numero(e.left(4));
        c->Total = centesimos(e.mid(4, 12));
    }
}

// An empty type counts as "+". Before swdST the command replaces the programmable table as a
// whole, so the existing descriptions are sent along with the new one; swdST gets the new one
// alone and Posicao has no effect.
void TVOZaECFSweda::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    QString tipo = Tipo.trimmed();
    if (tipo.isEmpty())
        tipo = QStringLiteral("+");
    if (tipo.size() != 1 || !QStringLiteral("&+-").contains(tipo))
        throw EVOZaECFErro(QStringLiteral("Os Tipos válidos para Sweda são:\r\n&  Criaçao de um novo Grupo (Titulo)\r\n"
                                          "+  Entrada de Recursos\r\n-  Saida de Recursos\r\n\r\nDentro de um Grupo "
                                          "(titulo) deve ter\r\napenas legendas de mesmo sinal"));
    TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();

    QByteArray tabela;
    int p = 0;
    if (fsVersaoSweda < swdST) {
        // Starts at the third receipt because the two lettered ones are not part of the table
        // sent. Position p therefore counts from the receipt indexed "01".
        for (int i = 2; lista && i < lista->Count(); ++i)
            tabela += campoTexto(lista->GetObject(i)->Descricao, 15);
        bool ok = false;
        p = Posicao.trimmed().toInt(&ok);
        if (!ok || p < 1 || p > 50)
            p = 0;
    }
    // The type character takes one of the 15 bytes, which leaves 14 for the description; the rest
    // is cut.
    const QByteArray nova = campoTexto(tipo + Descricao, 15);
    if (p != 0)
        tabela.insert(qMin<qsizetype>(15 * p - 15, tabela.size()), nova);
    else
        tabela += nova;
    // 750 bytes are 50 entries of 15, the same bound that p is held to.
    if (tabela.size() > 750)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    EnviaComando("38N" + tabela);
    // As for the payment forms: the printer's numbering, read back.
    CarregaComprovantesNaoFiscais();
}

// Returns the first receipt in list order that matches. Without BuscaExata a matching beginning is
// enough, so "San" finds "+Sangria", and an empty text finds the first receipt of the list.
TVOZaECFComprovanteNaoFiscal* TVOZaECFSweda::AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                              bool IgnorarCase)
{
    TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();
    if (!lista)
        return nullptr;
    QString procurada = Descricao.trimmed();
    if (IgnorarCase)
        procurada = procurada.toUpper();
    for (const auto& c : *lista) {
        const QString d = IgnorarCase ? c->Descricao.toUpper() : c->Descricao;
        // The description may begin with its sign character ("+", "-", "&").
        for (int inicio : {0, 1}) {
            if (d.mid(inicio, procurada.size()) != procurada)
                continue;
            // An exact search compares all that follows the chosen start: "Sangria" equals
            // "+Sangria" from offset 1, but not "+Sangria 2".
            if (!BuscaExata || d.mid(inicio) == procurada)
                return c.get();
        }
    }
    return nullptr;
}
