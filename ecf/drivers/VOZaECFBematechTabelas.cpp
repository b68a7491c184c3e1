// The Bematech driver's tables (rates, payment methods, managerial reports, non-fiscal totalizers),
// its non-fiscal receipts, reports and linked receipts, the readings of the fiscal memory and of the
// detail memory, and the translation of the formatting and bar-code tags into the printer's bytes.
//
// Texts go to the printer in its code page. A table description the component programs reaches the
// driver already in that page, one character per byte, and goes out as those bytes; one read from a
// register stays the printer's bytes in the list, for the component to decode. The texts the
// component leaves alone (codes, the consumer of a non-fiscal receipt, the application's name) are
// encoded here. Every fixed field of digits is checked before anything is sent: a value too long
// for it is refused.
#include "VOZaECFBematech.h"

#include "VOZaECFBematechCampos.h"
#include "VOZaECFEscECF.h"

#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>
#include <VOZaPosPrinterTipos.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QRegularExpression>

#include <algorithm>
#include <optional>

using namespace BematechCupom;

namespace {

constexpr char ESC = 27;
constexpr char GS = 29;
// The most a thermal printer takes of a report's text in one command.
constexpr int kBlocoTermica = 620;

// Money in cents, rounded halves to even, in n digits.
QByteArray CentavosBematech(const plat::Decimal& valor, int n)
{
    return ZR(valor, 2, n);
}

// A BCD field of a reply (1-based position, length in bytes) as a value with `casas` decimals in its
// digits, or as a whole number; a field the reply does not hold is 0.
plat::Decimal ValorBCD(const QByteArray& dados, int posicao, int bytes, int casas)
{
    return Centavos(DigitosBCD(dados.mid(posicao - 1, bytes)), casas);
}

int InteiroBCD(const QByteArray& dados, int posicao, int bytes)
{
    return Inteiro(DigitosBCD(dados.mid(posicao - 1, bytes)));
}

// A text field in the printer's page, padded or cut to n. Descriptions stay in the printer's tables
// and print on every document that uses them: no byte of them may be taken for a command.
QByteArray Campo(TVOZaECFClass& ecf, const QString& texto, int n)
{
    return P(ecf.CodificarPaginaDeCodigoECF(SemBytesDeControle(texto)), n);
}

// The same for a description already in the printer's page, one character per byte.
QByteArray CampoDaPagina(const QString& texto, int n)
{
    return P(plat::TextoParaAnsi(SemBytesDeControle(texto)), n);
}

QByteArray Z2(int i)
{
    return Z(i, 2);
}

QByteArray DataBematech(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("ddMMyy")).toLatin1();
}

// The text as the printer lays it out: CR LF as LF, each line wrapped at its last blank within the
// columns (a word longer than a line is cut) and ended with LF.
QByteArray QuebraEmColunasBematech(QByteArray texto, int colunas)
{
    colunas = std::max(colunas, 1);
    texto.replace("\r\n", "\n");
    QList<QByteArray> partes = texto.split('\n');
    if (partes.size() > 1 && partes.last().isEmpty())
        partes.removeLast();
    QByteArray r;
    for (QByteArray linha : partes) {
        while (linha.size() > colunas) {
            const qsizetype branco = linha.lastIndexOf(' ', colunas);
            if (branco > 0) {
                r += linha.left(branco) + '\n';
                linha = linha.mid(branco + 1);
            } else {
                r += linha.left(colunas) + '\n';
                linha = linha.mid(colunas);
            }
        }
        r += linha + '\n';
    }
    return r;
}

// A description of a register, as the printer's bytes: blanks and unwritten bytes (NUL) around it
// do not count. The bytes are trimmed, not the text: a last "á" of page 850 (0xA0) reads as a blank.
QString DescricaoRegistro(QByteArray bytes)
{
    bytes.replace('\0', ' ');
    return plat::AnsiParaTexto(bytes.trimmed());
}

}  // namespace

// --- tax rates -----------------------------------------------------------------------------------------

void TVOZaECFBematech::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    CarregaOuDescarta(fpAliquotas, [this] {
        // Rate i is ISSQN when its bit is set: rates 1-8 from the top bit of the first byte down,
        // 9-16 likewise in the second.
        const QByteArray iss = RetornaInfoECF(QStringLiteral("29"));
        const QByteArray resposta = EnviaComandoBematech(QByteArray(1, 26), 33);
        const QByteArray taxas = resposta.mid(1, 32);
        int quantas = 0;
        for (int i = 1; i <= 16; ++i)
            if (InteiroBCD(taxas, 2 * i - 1, 2) > 0)
                quantas = i;
        for (int i = 1; i <= quantas; ++i) {
            auto aliquota = std::make_unique<TVOZaECFAliquota>();
            aliquota->Indice = QString::fromLatin1(Z2(i));
            aliquota->Aliquota = ValorBCD(taxas, 2 * i - 1, 2, 2);
            const int byte = i <= 8 ? 0 : 1;
            const int bit = i <= 8 ? 8 - i : 16 - i;
            if (byte < iss.size() && (static_cast<unsigned char>(iss.at(byte)) >> bit) & 1)
                aliquota->SetTipo(QLatin1Char('S'));
            fpAliquotas->Add(std::move(aliquota));
        }
    });
}

void TVOZaECFBematech::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    fsTotalizadoresParciais.clear();
    for (int j = 0; j < fpAliquotas->Count(); ++j)
        (*fpAliquotas)[j]->Total = TotalizadorParcial(7 * j + 1);
}

TVOZaECFAliquota* TVOZaECFBematech::AchaICMSAliquota(QString& AliquotaICMS)
{
    if (AliquotaICMS.left(1).toUpper() == QLatin1String("T"))
        AliquotaICMS = QLatin1Char('T') + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    TVOZaECFAliquota* achada = TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
    const QChar primeiro = AliquotaICMS.isEmpty() ? QChar() : AliquotaICMS.at(0);
    if (primeiro == QLatin1Char('F') || primeiro == QLatin1Char('I') || primeiro == QLatin1Char('N')) {
        if (AliquotaICMS.size() > 1 && AliquotaICMS.at(1) == QLatin1Char('S'))
            AliquotaICMS = QStringLiteral("S") + primeiro;
        else
            AliquotaICMS = QString(2, primeiro);
    }
    return achada;
}

void TVOZaECFBematech::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString&)
{
    // The printer takes the next free position: the one given is not sent.
    const char iss = Tipo.toUpper() == QLatin1Char('S') ? '1' : '0';
    EnviaComando(QByteArray(1, 7) + CentavosBematech(Aliquota, 4) + iss);
    CarregaAliquotas();
}

// --- payment methods -----------------------------------------------------------------------------------

void TVOZaECFBematech::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    CarregaOuDescarta(fpFormasPagamentos, [this] {
        if (fs25MFD) {
            const QByteArray r = RetornaInfoECF(QStringLiteral("49"));
            for (int i = 1; i <= 20; ++i) {
                const QString descricao = DescricaoRegistro(r.mid(16 * i - 16, 16));
                if (descricao.isEmpty())
                    continue;
                TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
                f->Indice = QString::fromLatin1(Z2(i));
                f->Descricao = descricao;
                f->PermiteVinculado = i >= 2 && r.mid(599 + i, 1) == "U";
                f->Total = ValorBCD(r, 7 * i + 314, 7, 2);
            }
        } else {
            const QByteArray r = RetornaInfoECF(QStringLiteral("32"));
            for (int i = 1; i <= 50; ++i) {
                const QString descricao = DescricaoRegistro(r.mid(16 * i - 15, 16));
                if (descricao.isEmpty())
                    continue;
                TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
                f->Indice = QString::fromLatin1(Z2(i));
                f->Descricao = descricao;
                f->PermiteVinculado = i > 1;
                f->Total = ValorBCD(r, 10 * i + 824, 10, 4);
            }
        }
    });
}

void TVOZaECFBematech::LerTotaisFormaPagamento()
{
    CarregaFormasPagamento();
}

TVOZaECFFormaPagamento* TVOZaECFBematech::AchaFPGDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase,
                                                           bool IgnorarAcentos)
{
    // A blank description is never programmed: the printer would keep it for good. The search is in
    // the program's text: the description goes to the printer in its page, and a method the printer
    // adds now joins the list in the program's text, as the component's load leaves the others.
    if (!fs25MFD && !Descricao.trimmed().isEmpty()) {
        QString descricao = plat::AnsiParaTexto(CodificarPaginaDeCodigoECF(Descricao));
        const int antes = fpFormasPagamentos ? fpFormasPagamentos->Count() : 0;
        ProgramaFormaPagamento(descricao, true, QString());
        if (fpFormasPagamentos && fpFormasPagamentos->Count() > antes) {
            TVOZaECFFormaPagamento* nova = fpFormasPagamentos->GetObject(antes);
            nova->Descricao = DecodificarPaginaDeCodigoECF(plat::TextoParaAnsi(nova->Descricao));
        }
    }
    return TVOZaECFClass::AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}

void TVOZaECFBematech::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString&)
{
    const QByteArray descricao = CampoDaPagina(Descricao, 16);
    Descricao = plat::AnsiParaTexto(descricao);
    QByteArray cmd = QByteArray(1, 71) + descricao;
    if (fs25MFD)
        cmd += PermiteVinculado ? '1' : '2';
    else
        PermiteVinculado = true;
    // One digit a byte: the index is the second digit and the fourth.
    const QByteArray digitos = DigitosBCD(EnviaComandoBematech(cmd, 2).left(2)).leftJustified(4, '0');
    const QString indice = QString::fromLatin1(QByteArray() + digitos.at(1) + digitos.at(3));
    if (indice.toInt() <= 0 || !fpFormasPagamentos)
        return;
    TVOZaECFFormaPagamento* f = AchaFPGIndice(indice);
    if (!f) {
        f = fpFormasPagamentos->New();
        f->Indice = indice;
        f->Descricao = plat::AnsiParaTexto(descricao.trimmed());
        f->PermiteVinculado = PermiteVinculado;
    }
    Descricao = f->Descricao;
}

// --- managerial reports --------------------------------------------------------------------------------

void TVOZaECFBematech::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
    if (!fpMFD)
        return;
    CarregaOuDescarta(fpRelatoriosGerenciais, [this] {
        const QByteArray r = RetornaInfoECF(QStringLiteral("51"));
        for (int i = 1; i <= 30; ++i) {
            const QByteArray registro = r.mid(19 * (i - 1), 19);
            const QByteArray bytes = registro.mid(2, 17);
            const QString descricao = DescricaoRegistro(bytes);
            // An erased record reads as 255s.
            if (descricao.isEmpty() || (bytes.size() > 1 && static_cast<unsigned char>(bytes.at(1)) == 255))
                continue;
            TVOZaECFRelatorioGerencial* rg = fpRelatoriosGerenciais->New();
            rg->Indice = QString::fromLatin1(Z2(i));
            rg->Descricao = descricao;
            rg->Contador = InteiroBCD(registro, 1, 2);
        }
    });
}

void TVOZaECFBematech::LerTotaisRelatoriosGerenciais()
{
    CarregaRelatoriosGerenciais();
}

void TVOZaECFBematech::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    CarregaRelatoriosGerenciais();
    // In the printer's page, as the list just read: the bytes trimmed, the refusal below in the
    // program's text.
    Descricao = plat::AnsiParaTexto(plat::TextoParaAnsi(SemBytesDeControle(Descricao)).trimmed());
    bool ok = false;
    int posicao = Posicao.trimmed().toInt(&ok);
    if (!ok)
        posicao = -1;
    if (!fpMFD)
        throw EVOZaECFErro(QStringLiteral("Impressoras sem MFD não suportam Programação de Relatórios Gerenciais"));
    if (AchaRGDescricao(Descricao, true, true)) {
        const QString nome = DecodificarPaginaDeCodigoECF(plat::TextoParaAnsi(Descricao));
        throw EVOZaECFErro(QStringLiteral("Relatório Gerencial (") + nome + QStringLiteral(") já existe."));
    }
    if (posicao < 2 || posicao > 30) {
        posicao = -1;
        for (int i = 2; i <= 30 && posicao < 0; ++i)
            if (!AchaRGIndice(QString::fromLatin1(Z2(i))))
                posicao = i;
        if (posicao < 0)
            throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novos RGs"));
    }
    EnviaComando(QByteArray(1, 82) + Z(posicao, 2) + CampoDaPagina(Descricao, 17));
    CarregaRelatoriosGerenciais();
}

// --- non-fiscal totalizers -----------------------------------------------------------------------------

void TVOZaECFBematech::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaOuDescarta(fpComprovantesNaoFiscais, [this] {
        const QByteArray r = RetornaInfoECF(QStringLiteral("33"));
        for (int k = 1; k <= 50 && 31 * k <= r.size(); ++k) {
            const QByteArray registro = r.mid(31 * (k - 1), 31);
            const QString descricao = DescricaoRegistro(registro.mid(12, 19));
            if (descricao.isEmpty())
                continue;
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Indice = QString::fromLatin1(Z2(k));
            c->Descricao = descricao;
            c->Total = ValorBCD(registro, 3, 10, 4);
            c->Contador = InteiroBCD(registro, 1, 2);
        }
        // The cash movements are the printer's own totalizers, counted in register 47.
        QByteArray contadores;
        if (fs25MFD)
            contadores = RetornaInfoECF(QStringLiteral("47"));
        const struct {
            const char* indice;
            const char* descricao;
            int posicaoTotal, posicaoTotalMFD, digito;
        } movimentos[] = {{"SA", "Sangria", 197, 393, 113}, {"SU", "Suprimento", 204, 400, 117}};
        int posicao = 0;
        for (const auto& m : movimentos) {
            auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            c->Indice = QString::fromLatin1(m.indice);
            c->Descricao = QString::fromLatin1(m.descricao);
            c->Total = TotalizadorParcial(fs25MFD ? m.posicaoTotalMFD : m.posicaoTotal);
            c->Contador = contadores.mid(m.digito - 1, 4).toInt();
            fpComprovantesNaoFiscais->Insert(posicao++, std::move(c));
        }
    });
}

void TVOZaECFBematech::LerTotaisComprovanteNaoFiscal()
{
    CarregaComprovantesNaoFiscais();
}

void TVOZaECFBematech::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString&, const QString& Posicao)
{
    const QByteArray descricao = CampoDaPagina(Descricao, 19);
    Descricao = plat::AnsiParaTexto(descricao);
    if (!fpComprovantesNaoFiscais)
        CarregaComprovantesNaoFiscais();
    int posicao = Inteiro(Posicao.toLatin1());
    // The list counts the two cash movements too.
    if (posicao < 1 || posicao > 50)
        posicao = fpComprovantesNaoFiscais->Count() + 1;
    if (posicao > 50)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novos Comprovantes não Fiscais"));
    const QByteArray indice = Z(posicao, 2);
    EnviaComando(QByteArray(1, 40) + indice + descricao);
    TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
    c->Indice = QString::fromLatin1(indice);
    c->Descricao = Descricao;
}

// --- non-fiscal receipts -------------------------------------------------------------------------------

void TVOZaECFBematech::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor,
                                         const QString& CodFormaPagto, const QByteArray& Obs, int IndiceBMP)
{
    fsTotalizadoresParciais.clear();
    if (fs25MFD) {
        TVOZaECFClass::NaoFiscalCompleto(CodCNF, Valor, CodFormaPagto, Obs, IndiceBMP);
        return;
    }
    const TVOZaECFFormaPagamento* fpg = AchaFPGIndice(CodFormaPagto);
    if (!fpg)
        throw EVOZaECFErro(QStringLiteral("Forma de pagamento: ") + CodFormaPagto + QStringLiteral(" não encontrada"));
    const QByteArray cmd = QByteArray(1, 25) + CodificarPaginaDeCodigoECF(CodCNF) + CentavosBematech(Valor, 14) +
                           P(CodificarPaginaDeCodigoECF(fpg->Descricao), 16);
    EnviaComandoBematech(cmd, 0, 13, true);
}

void TVOZaECFBematech::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    fsTotalizadoresParciais.clear();
    // A receipt starts without the item or the payment an old printer held for the last one.
    fsNFValor = plat::Decimal(0);
    fsNFCodCNF.clear();
    fsNFCodFPG.clear();
    if (!fs25MFD)
        return;
    QString documento = CPF_CNPJ;
    while (!documento.isEmpty() && documento.back().isSpace())
        documento.chop(1);
    QByteArray consumidor;
    if (!documento.isEmpty()) {
        consumidor = Campo(*this, documento, 29);
        if (!Nome.isEmpty()) {
            consumidor += Campo(*this, Nome, 30);
            if (!Endereco.isEmpty())
                consumidor += Campo(*this, Endereco, 80);
        }
    }
    EnviaComandoBematech(QByteArray(1, 77) + consumidor, 0, 5, true);
}

void TVOZaECFBematech::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray&)
{
    fsTotalizadoresParciais.clear();
    if (!fs25MFD) {
        if (!fsNFCodCNF.isEmpty())
            throw EVOZaECFErro(QStringLiteral("Essa versão de ECF apenas permite o registro de 1 Item não Fiscal"));
        fsNFCodCNF = CodCNF;
        fsNFValor = Valor;
        return;
    }
    QByteArray codigo = CodificarPaginaDeCodigoECF(CodCNF);
    if (codigo == "SA")
        codigo = "29";
    else if (codigo == "SU")
        codigo = "30";
    EnviaComando(QByteArray(1, 78) + codigo + CentavosBematech(Valor, 14));
    fsNFValor = plat::Decimal(0);
    fsNFCodCNF.clear();
}

void TVOZaECFBematech::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray&)
{
    fsTotalizadoresParciais.clear();
    if (!fs25MFD) {
        fsNFValor = std::max(fsNFValor + DescontoAcrescimo, plat::Decimal(0));
        return;
    }
    const bool desconto = DescontoAcrescimo < plat::Decimal(0);
    EnviaComando(QByteArray(1, 79) + (desconto ? 'd' : 'a') +
                 CentavosBematech(desconto ? -DescontoAcrescimo : DescontoAcrescimo, 14));
}

void TVOZaECFBematech::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                                const QByteArray& Observacao, bool ImprimeVinculado)
{
    fsTotalizadoresParciais.clear();
    if (!fs25MFD) {
        fsNFCodFPG = CodFormaPagto;
        return;
    }
    EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

void TVOZaECFBematech::FechaNaoFiscal(const QByteArray& Observacao, int)
{
    fsTotalizadoresParciais.clear();
    if (fs25MFD) {
        FechaCupom(Observacao, 0);
        return;
    }
    // The held item goes now, in one command, or nothing does.
    if (!fsNFCodFPG.isEmpty() && !fsNFCodCNF.isEmpty() && fsNFValor > plat::Decimal(0))
        NaoFiscalCompleto(fsNFCodCNF, fsNFValor, fsNFCodFPG, Observacao, 0);
}

void TVOZaECFBematech::CancelaNaoFiscal()
{
    if (fs25MFD)
        EnviaComando(QByteArray(1, 81));
}

// --- reports and linked receipts -----------------------------------------------------------------------

void TVOZaECFBematech::AbreRelatorioGerencial(int Indice)
{
    if (fpMFD && Indice > 0) {
        const QByteArray indice = Z(Indice, 2);
        if (!AchaRGIndice(QString::fromLatin1(indice)))
            throw EVOZaECFErro(QStringLiteral("Relatório Gerencial: ") + QString::fromLatin1(indice) +
                               QStringLiteral(" não foi cadastrado."));
        EnviaComandoBematech(QByteArray(1, 83) + indice, 0, 10, true);
        return;
    }
    EnviaComandoBematech(QByteArray(1, 20), 0, 30, true);
}

void TVOZaECFBematech::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    EnviaTextoBematech(20, Linha, true);
}

void TVOZaECFBematech::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString&,
                                          const plat::Decimal& Valor)
{
    const TVOZaECFFormaPagamento* fpg = AchaFPGIndice(CodFormaPagto);
    if (!fpg)
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + CodFormaPagto + QStringLiteral(" não foi cadastrada."));
    const QByteArray coo = COO.trimmed().toLatin1().rightJustified(6, '0');
    if (coo.size() > 6)
        throw EVOZaECFCMDInvalido(QStringLiteral("Valor excede o tamanho do campo (6 dígitos)."));
    const QByteArray cmd = QByteArray(1, 66) + P(CodificarPaginaDeCodigoECF(fpg->Descricao), 16);
    if (Valor > plat::Decimal(0) && (fs25MFD || VersaoNumero() > 309)) {
        const QByteArray comValor = cmd + CentavosBematech(Valor, 14) + coo;
        try {
            EnviaComandoBematech(comValor, 0, 10, true);
            return;
        } catch (const std::exception&) {
            // A printer that does not take the value and the receipt's number opens it without them.
        }
    }
    EnviaComandoBematech(cmd, 0, 10, true);
}

void TVOZaECFBematech::LinhaCupomVinculado(const QByteArray& Linha)
{
    EnviaTextoBematech(67, Linha, false);
}

void TVOZaECFBematech::FechaRelatorio()
{
    EnviaComandoBematech(QByteArray(1, 21), 0, 10, true);
}

void TVOZaECFBematech::EnviaTextoBematech(char Comando, const QByteArray& Texto, bool Relatorio)
{
    const int colunas = std::max(fpColunas, 1);
    const QByteArray texto = QuebraEmColunasBematech(Texto, colunas);
    if (!fpTermica) {
        ImprimeTextoEmLinhas(texto, QByteArray(1, Comando));
        return;
    }
    // A block ends at a line's end, so no line is split between two commands.
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        const QByteArray resto = texto.mid(inicio);
        QByteArray bloco;
        bool naColuna = false;
        if (resto.size() <= kBlocoTermica) {
            bloco = resto;
        } else {
            const qsizetype lf = resto.lastIndexOf('\n', kBlocoTermica - 1);
            if (lf >= 0) {
                bloco = resto.left(lf + 1);
            } else if (Relatorio) {
                bloco = resto.left(colunas);
                naColuna = true;
            } else {
                bloco = resto.left(kBlocoTermica);
            }
        }
        inicio += bloco.size();
        // The line cut at the column already ends there.
        if (naColuna && !bloco.endsWith('\n') && inicio < texto.size() && texto.at(inicio) == '\n')
            ++inicio;
        const int segundos = int(bloco.count('\n')) / 4;
        EnviaComandoBematech(QByteArray(1, Comando) + bloco, 0, segundos, segundos > 3);
    }
}

void TVOZaECFBematech::CortaPapel(bool CorteParcial)
{
    if (!fpMFD) {
        TVOZaECFClass::CortaPapel(CorteParcial);
        return;
    }
    if (GetEstado() != estRelatorio)
        return;
    try {
        LinhaRelatorioGerencial(QByteArray(1, ESC) + (CorteParcial ? 'm' : 'w'), 0);
        plat::Esperar(100);
    } catch (const std::exception&) {
        // A printer without the cut feeds the paper past the cutter instead.
        if (!(fsST1 & 0x04))
            throw;
        TVOZaECFClass::CortaPapel(CorteParcial);
    }
}

void TVOZaECFBematech::ImpactoAgulhas(int NivelForca)
{
    if (fs25MFD || VersaoNumero() < 310)
        throw EVOZaECFErro(
            QStringLiteral("Comando para aumentar o impacto das agulhas não disponível neste modelo de ECF."));
    EnviaComando(QByteArray(1, 124) + char('0' + std::clamp(NivelForca, 1, 3)));
}

// --- readings ------------------------------------------------------------------------------------------

void TVOZaECFBematech::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                            bool Simplificada)
{
    const int dias = int(qAbs(DataInicial.date().daysTo(DataFinal.date())));
    EnviaComandoBematech(QByteArray(1, 8) + DataBematech(DataInicial) + DataBematech(DataFinal) +
                             (Simplificada ? 'i' : 'I'),
                         0, dias + 80, true);
}

void TVOZaECFBematech::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    const QByteArray cmd = QByteArray(1, 8) + Z(ReducaoInicial, 6) + Z(ReducaoFinal, 6) +
                           (Simplificada ? 'i' : 'I');
    EnviaComandoBematech(cmd, 0, ReducaoFinal - ReducaoInicial + 80, true);
}

void TVOZaECFBematech::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                  QStringList& Linhas, bool Simplificada)
{
    const int dias = int(qAbs(DataInicial.date().daysTo(DataFinal.date())));
    LeituraSerialBematech(QByteArray(1, 8) + DataBematech(DataInicial) + DataBematech(DataFinal) +
                              (Simplificada ? 'r' : 'R'),
                          dias / 2 + 30, Linhas);
}

void TVOZaECFBematech::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                                  bool Simplificada)
{
    LeituraSerialBematech(QByteArray(1, 8) + Z(ReducaoInicial, 6) + Z(ReducaoFinal, 6) +
                              (Simplificada ? 'r' : 'R'),
                          (ReducaoFinal - ReducaoInicial) / 2 + 30, Linhas);
}

void TVOZaECFBematech::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                        TVOZaECFTipoDocumentoSet)
{
    const int dias = int(qAbs(DataInicial.date().daysTo(DataFinal.date())));
    LeituraSerialBematech(QByteArrayLiteral("\x3E\x45\x44") + DataBematech(DataInicial) + DataBematech(DataFinal),
                          dias / 2 + 30, Linhas);
}

void TVOZaECFBematech::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas, TVOZaECFTipoDocumentoSet)
{
    LeituraSerialBematech(QByteArrayLiteral("\x3E\x45\x43") + Z(COOInicial, 6) + Z(COOFinal, 6) +
                              Prop().toLatin1(),
                          2 * (COOFinal - COOInicial) + 30, Linhas);
}

void TVOZaECFBematech::LeituraSerialBematech(const QByteArray& cmd, int lTimeOut, QStringList& Linhas)
{
    const QString texto = DecodificarPaginaDeCodigoECF(EnviaComandoBematech(cmd, -1, lTimeOut));
    Linhas = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!Linhas.isEmpty() && Linhas.last().isEmpty())
        Linhas.removeLast();
}

// --- application identification ------------------------------------------------------------------------

void TVOZaECFBematech::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    const QByteArray paf =
        Campo(*this, MD5, 42) + Campo(*this, NomeVersao, 42);
    fsPAF = DecodificarPaginaDeCodigoECF(paf);
    EnviaComando(QByteArrayLiteral("\x3E\x40") + paf);
}

// --- formatting tags -----------------------------------------------------------------------------------

QByteArray TVOZaECFBematech::TraduzirTag(const QByteArray& ATag)
{
    return TraduzirTagBematech(ATag);
}

QByteArray TVOZaECFBematech::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    return TraduzirTagBlocoBematech(ATag, Conteudo, this);
}

QByteArray TraduzirTagBematech(const QByteArray& ATag)
{
    static const struct {
        const char* tag;
        QByteArray bytes;
    } tabela[] = {
        {"<e>", QByteArray(1, 14)},
        {"</e>", QByteArray(1, 20)},
        {"<n>", QByteArray("\x1B" "E")},
        {"</n>", QByteArray("\x1B" "F")},
        {"<s>", QByteArray("\x1B\x2D\x01", 3)},
        {"</s>", QByteArray("\x1B\x2D\x00", 3)},
        {"<c>", QByteArray("\x1B\x0F")},
        {"</c>", QByteArray(1, 18)},
        {"<i>", QByteArray("\x1B" "4")},
        {"</i>", QByteArray("\x1B" "5")},
    };
    const QByteArray tag = ATag.toLower();
    for (const auto& t : tabela)
        if (tag == t.tag)
            return t.bytes;
    return {};
}

QByteArray TraduzirTagBlocoBematech(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF)
{
    const QByteArray tag = ATag.toLower();
    const QByteArray conteudo = Conteudo.trimmed();
    const bool escECF = dynamic_cast<TVOZaECFEscECF*>(ECF) != nullptr;
    const auto comAsteriscos = [&]() -> std::optional<QByteArray> {
        if (escECF)
            return conteudo;
        if (Inteiro(ECF->GetNumVersao().toLatin1()) < 10001)
            return std::nullopt;
        QByteArray c = conteudo;
        if (!c.startsWith('*'))
            c.prepend('*');
        if (c.size() < 2 || !c.endsWith('*'))
            c.append('*');
        return c;
    };

    char tipo = 0;
    QByteArray codigo;
    if (tag == "<ean8>") {
        tipo = 'D';
        codigo = conteudo.left(7).rightJustified(7, '0');
    } else if (tag == "<ean13>") {
        tipo = 'C';
        codigo = conteudo.left(12).rightJustified(12, '0');
    } else if (tag == "<upca>") {
        tipo = 'A';
        codigo = conteudo.left(11).rightJustified(11, '0');
    } else if (tag == "<code39>" || tag == "<codabar>") {
        tipo = tag == "<code39>" ? 'E' : 'G';
        const std::optional<QByteArray> c = comAsteriscos();
        if (!c)
            return {};
        codigo = *c;
    } else if (tag == "<inter>" || tag == "<code93>" || tag == "<code128>" || tag == "<msi>") {
        tipo = tag == "<inter>" ? 'F' : tag == "<code93>" ? 'H' : tag == "<code128>" ? 'I' : char(130);
        codigo = conteudo;
    } else {
        return Conteudo;
    }
    // One byte gives the code's length: the printer would take what is past 255 for commands.
    codigo = codigo.left(255);

    const TVOZaECFConfigBarras* cfg = ECF ? ECF->ConfigBarras() : nullptr;
    const TVOZaECFConfigBarras padrao;
    const TVOZaECFConfigBarras& barras = cfg ? *cfg : padrao;
    const int largura = std::clamp(barras.LarguraLinha, 2, 4);
    const int altura = barras.Altura == 0 ? 50 : std::clamp(barras.Altura, 1, 255);
    const auto margem = static_cast<quint16>(barras.Margem);
    QByteArray r;
    r += QByteArray(1, GS) + 'w' + char(largura);
    r += QByteArray(1, GS) + 'h' + char(altura);
    r += QByteArray(1, GS) + 'k' + char(132) + char(margem % 256) + char(margem / 256);
    r += QByteArray(1, GS) + 'H' + char(barras.MostrarCodigo ? 2 : 0);
    r += QByteArray(1, GS) + 'k' + tipo + char(codigo.size()) + codigo;
    return r;
}
