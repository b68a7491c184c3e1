// The Mecaf link: the frame, the end of a reply, the result's mark and code with the refusal texts,
// the activation that reads the firmware, and the state, counters and totals read from the status,
// the clock and the registers.
#include "VOZaECFMecaf.h"

#include "VOZaECFMecafTexto.h"

#include <Relogio.h>
#include <VOZaDevice.h>

#include <cctype>
#include <map>

TVOZaECFMecaf::TVOZaECFMecaf(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Mecaf");
    fpColunas = 40;
}

// --- the link ------------------------------------------------------------------------------------

QString TVOZaECFMecaf::DescricaoErro(int Codigo)
{
    static const std::map<int, const char*> textos = {
        {1, "Cabeçalho contém caracteres inválidos"},
        {2, "Comando inexistente"},
        {3, "Valor não numérico em campo numérico"},
        {4, "Caracteres inválidos no Comando"},
        {5, "Campo deve iniciar com `@´, `&´ ou `%´"},
        {6, "Campo deve iniciar com `$´, `#´ ou `?´"},
        {7, "O intervalo é inconsistente"},
        {9, "A palavra TOTAL não é aceita"},
        {10, "A sintaxe do comando está errada"},
        {11, "Excedeu o nº máximo de linhas permitidas pelo comando"},
        {12, "O terminador enviado não está obedecendo o protocolo de comunicação"},
        {13, "O checksum enviado está incorreto"},
        {14, "A situação tributária deve iniciar com `T´, `F´,`I´ ou ´N´"},
        {16, "Data Inválida"},
        {17, "Hora Inválida"},
        {18, "Aliquota não programada ou fora do Intervalo"},
        {20, "Comando só aceito em Intervenção Fiscal"},
        {21, "Comando só aceito em Modo Normal"},
        {22, "Necessário abrir cupom"},
        {23, "Comando não aceito durante Cupom Fiscal"},
        {26, "O relógio já está em horário de verão"},
        {27, "O relógio não está em horário de verão"},
        {28, "Necessário realizar Redução Z"},
        {29, "Fechamento diário (Redução Z) já realizada"},
        {31, "Item inexistente ou já cancelado"},
        {32, "Cupom anterior não pode ser cancelado"},
        {33, "Detectado falta de papel"},
        {37, "Necessário realizar intervenção fiscal"},
        {38, "Memória fiscal não permite mais realizar vendas. Só é possível efetuar Leitura X ou da Mem.Fiscal."},
        {39, "OCORREU ALGUM PROBLEMA NA MEMORIA FISCAL. Será necessário realizar uma Intervenção Técnica Só é "
             "possível efetuar Leitura X ou da Mem.Fiscal."},
        {40, "Necessário programar a Data do Relógio"},
        {41, "Número máximo de itens por cupom ultrapassado"},
        {44, "Impressora em Estado de impressão de cheque"},
        {46, "Necessário inserir o cheque"},
        {47, "Necessário inserir nova bobina"},
        {48, "Necessário executar uma Leitura X"},
        {49, "Detectado algum problema na Impressora. Papel encravado, sobretensão, etc..."},
        {50, "Cupom já foi totalizado"},
        {53, "Ocorreu erro de gravação na memória fiscal"},
        {58, "Falta completar valor do pagamento"},
        {61, "Troco não realizado"},
        {63, "Impressora não está respondendo"},
    };
    const auto it = textos.find(Codigo);
    return it != textos.end() ? QString::fromUtf8(it->second)
                              : QStringLiteral("Erro retornado pelo ECF: %1").arg(Codigo);
}

void TVOZaECFMecaf::RespostaInvalida(const QByteArray& Campo)
{
    throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\n\nResposta inválida: %2")
                                  .arg(fpModeloStr, QString::fromLatin1(TVOZaDevice::TraduzirBytes(Campo))));
}

QByteArray TVOZaECFMecaf::EnviaComando_ECF(const QByteArray& cmd)
{
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    const QByteArray quadro = QByteArray(1, mecaf::STX) + mecaf::ESC + '$' + cmd + mecaf::ETX;
    SetDeadlockTimeout(2000);
    while (fpComandoEnviado.isEmpty()) {
        SerialPurge();
        if (TransmitirComando(quadro))
            fpComandoEnviado = quadro;
    }
    plat::Esperar(20);
    LerResposta();

    const QByteArray resultado = fpRespostaComando.mid(1, fpRespostaComando.size() - 2);
    const QByteArray campoCodigo = mecaf::Campo(resultado, 6, 2);
    const int codigo = mecaf::SoDigitos(campoCodigo) ? campoCodigo.toInt() : 0;
    const char marca = resultado.isEmpty() ? 0 : resultado.at(0);
    // A reply that is neither done nor refused is noise on the line: taking it for done would count
    // a receipt as printed that the printer never closed.
    if (marca != '+' && marca != '-')
        RespostaInvalida(resultado);
    if (marca == '+') {
        // The readings carry their data where the other replies carry the code: a status taken during
        // a sale (byte A = 01) is no paper warning.
        const bool leitura = cmd == "30" || cmd == "31" || cmd == "32" || cmd == "33" || cmd.startsWith("34M");
        if (codigo == 1 && !leitura)
            AvisaPoucoPapel();
        plat::Esperar(fsIntervaloAposComando);
        return resultado;
    }
    if (codigo == 33) {
        TrataErroSemPapel();
        return resultado;
    }
    throw EVOZaECFSemResposta(
        QStringLiteral("Erro retornado pela Impressora: %1\n\n%2").arg(fpModeloStr, DescricaoErro(codigo)));
}

bool TVOZaECFMecaf::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    return !Retorno.isEmpty() && Retorno.back() == mecaf::ETX;
}

void TVOZaECFMecaf::Ativar()
{
    if (fpAtivo)
        return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(fpModeloStr));
    fpDevice->SetHandShake(hsRTS_CTS);
    TVOZaECFClass::Ativar();
    fsNumVersao.clear();
    fsNumCRO.clear();
    fsCNPJ.clear();
    fsIE.clear();
    fsNumECF.clear();
    fsArredonda = QLatin1Char(' ');
    // A printer of the older family after one of the newer on the same driver prints 40 again.
    fpColunas = 40;
    try {
        if (GetNumVersao().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(fpModeloStr));
        if (VersaoNova())
            fpColunas = fsNumVersao.contains(QLatin1String("302")) ? 40 : 48;
    } catch (...) {
        Desativar();
        throw;
    }
}

bool TVOZaECFMecaf::VersaoNova()
{
    const QString v = GetNumVersao();
    for (const char* f : {"201", "301", "400", "302"})
        if (v.contains(QLatin1String(f)))
            return true;
    return false;
}

// --- registers -------------------------------------------------------------------------------------

QByteArray TVOZaECFMecaf::Registro(int Numero)
{
    return EnviaComando("34M" + mecaf::ZeroEsquerda(Numero, 2));
}

plat::Decimal TVOZaECFMecaf::ValorRegistro(int Numero, int Inicio, int Largura)
{
    const QByteArray r = Registro(Numero);
    if (!r.startsWith('+'))
        return {};
    return plat::Decimal::deMantissa(mecaf::Numero(mecaf::Campo(r, Inicio, Largura)), 2);
}

QString TVOZaECFMecaf::TextoRegistro(int Numero, int Inicio, int Largura)
{
    const QByteArray r = Registro(Numero);
    return r.startsWith('+') ? QString::fromLatin1(mecaf::Campo(r, Inicio, Largura)) : QString();
}

int TVOZaECFMecaf::Hexa(const QByteArray& Campo)
{
    bool ok = false;
    const int v = Campo.size() == 2 ? Campo.toInt(&ok, 16) : 0;
    // toInt takes a sign and blanks; a status byte is two hexadecimal digits, nothing else.
    const bool digitos = Campo.size() == 2 && std::isxdigit(quint8(Campo.at(0))) && std::isxdigit(quint8(Campo.at(1)));
    if (!ok || !digitos)
        RespostaInvalida(Campo);
    return v;
}

TVOZaECFMecaf::Status TVOZaECFMecaf::LerStatus()
{
    const QByteArray r = EnviaComando("32");
    Status s;
    s.A = Hexa(mecaf::Campo(r, 6, 2));
    s.F = Hexa(mecaf::Campo(r, 10, 2));
    s.B = Hexa(mecaf::Campo(r, 12, 2));
    s.C = Hexa(mecaf::Campo(r, 14, 2));
    return s;
}

int TVOZaECFMecaf::Registro84(bool Exigir)
{
    const QByteArray campo = mecaf::Campo(Registro(84), 6, 2);
    if (Exigir)
        return Hexa(campo);
    bool ok = false;
    const int v = campo.toInt(&ok, 16);
    return ok ? v : 0;
}

// --- getters ----------------------------------------------------------------------------------------

QString TVOZaECFMecaf::GetNumCupom()
{
    const QByteArray r = Registro(41);
    return QString::fromLatin1(mecaf::ZeroEsquerda(r.startsWith('+') ? mecaf::Numero(mecaf::Campo(r, 6, 6)) : 0, 6));
}

QString TVOZaECFMecaf::GetNumCCF()
{
    return TextoRegistro(82, 6, 6);
}

QString TVOZaECFMecaf::GetNumCOOInicial()
{
    return TextoRegistro(82, 12, 6);
}

QString TVOZaECFMecaf::GetNumCRO()
{
    if (fsNumCRO.trimmed().isEmpty()) {
        const QByteArray r = Registro(43);
        if (r.startsWith('+'))
            fsNumCRO = QString::fromLatin1(mecaf::ZeroEsquerda(mecaf::Numero(mecaf::Campo(r, 6, 4)), 4));
    }
    return fsNumCRO;
}

QString TVOZaECFMecaf::GetNumECF()
{
    if (fsNumECF.trimmed().isEmpty()) {
        const QByteArray r = Registro(48);
        if (r.startsWith('+'))
            fsNumECF = QString::fromLatin1(mecaf::ZeroEsquerda(mecaf::Numero(mecaf::Campo(r, 6, 6)), 4));
    }
    return fsNumECF;
}

QString TVOZaECFMecaf::GetNumSerie()
{
    return TextoRegistro(49, 6, 10);
}

QString TVOZaECFMecaf::GetNumVersao()
{
    if (fsNumVersao.isEmpty())
        fsNumVersao = TextoRegistro(47, 6, 7);
    return fsNumVersao;
}

QString TVOZaECFMecaf::GetNumCRZ()
{
    return TextoRegistro(42, 6, 4);
}

QString TVOZaECFMecaf::GetCNPJ()
{
    if (fsCNPJ.trimmed().isEmpty()) {
        const QByteArray r = Registro(88);
        if (r.startsWith('+')) {
            fsCNPJ = QString::fromLatin1(mecaf::Campo(r, 6, 18));
            fsIE = QString::fromLatin1(mecaf::Campo(r, 24, 15));
        }
    }
    return fsCNPJ;
}

QString TVOZaECFMecaf::GetIE()
{
    GetCNPJ();
    return fsIE;
}

plat::Decimal TVOZaECFMecaf::GetSubtotal()
{
    return ValorRegistro(96, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalPago()
{
    const QByteArray r = Registro(97);
    const plat::Decimal v = r.startsWith('+') ? plat::Decimal::deMantissa(mecaf::Numero(mecaf::Campo(r, 6, 15)), 2) : plat::Decimal();
    // The register holds what the payments differ from the subtotal: a trailing "-" is still owed.
    const plat::Decimal sub = GetSubtotal();
    return (r.endsWith('-') ? sub - v : sub + v).arredondado(2);
}

plat::Decimal TVOZaECFMecaf::GetVendaBruta()
{
    return ValorRegistro(40, 6, 19);
}

plat::Decimal TVOZaECFMecaf::GetGrandeTotal()
{
    return ValorRegistro(39, 6, 19);
}

plat::Decimal TVOZaECFMecaf::GetTotalAcrescimos()
{
    return ValorRegistro(37, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalCancelamentos()
{
    return ValorRegistro(38, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalDescontos()
{
    return ValorRegistro(36, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalIsencao()
{
    return ValorRegistro(32, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalNaoTributado()
{
    return ValorRegistro(33, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalSubstituicaoTributaria()
{
    return ValorRegistro(34, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalDescontosISSQN()
{
    return ValorRegistro(87, 6, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalAcrescimosISSQN()
{
    return ValorRegistro(87, 21, 15);
}

plat::Decimal TVOZaECFMecaf::GetTotalCancelamentosISSQN()
{
    return ValorRegistro(87, 36, 15);
}

QString TVOZaECFMecaf::GetNumGNF()
{
    const QByteArray r = EnviaComando("31");
    return QString::fromLatin1(mecaf::ZeroEsquerda(mecaf::Numero(mecaf::Campo(r, 352, 4)), 4));
}

namespace mecaf {

// "ddmmyy" (a "/" between the parts or not) as a date of this century; invalid when it is none.
QDate DataCurta(const QByteArray& Texto)
{
    QByteArray t = Texto;
    t.replace('/', QByteArray());
    if (t.size() != 6 || !SoDigitos(t))
        return {};
    return QDate(2000 + t.mid(4, 2).toInt(), t.mid(2, 2).toInt(), t.left(2).toInt());
}

}  // namespace mecaf

QDateTime TVOZaECFMecaf::GetDataHora()
{
    const QByteArray r = EnviaComando("33");
    const QByteArray data = mecaf::Campo(r, 6, 8);
    const QDate d = data.size() == 8 && data.at(2) == '/' && data.at(5) == '/' ? mecaf::DataCurta(data) : QDate();
    if (!d.isValid())
        RespostaInvalida(data);
    const QByteArray h = mecaf::Campo(r, 15, 2), m = mecaf::Campo(r, 18, 2), s = mecaf::Campo(r, 21, 2);
    const QTime t(mecaf::SoDigitos(h) ? h.toInt() : -1, mecaf::SoDigitos(m) ? m.toInt() : -1, mecaf::SoDigitos(s) ? s.toInt() : -1);
    if (!t.isValid())
        RespostaInvalida(mecaf::Campo(r, 15, 8));
    return QDateTime(d, t);
}

QDateTime TVOZaECFMecaf::GetDataMovimento()
{
    const QByteArray campo = mecaf::Campo(Registro(83), 6, 6);
    const QDate d = mecaf::DataCurta(campo);
    if (!d.isValid() || campo.contains('/'))
        RespostaInvalida(campo);
    return QDateTime(d, QTime(0, 0));
}

TVOZaECFEstado TVOZaECFMecaf::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const Status s = LerStatus();
    QByteArray movimento;
    if (s.A & 0x04) {
        // The business date as "ddmmyy", however the register writes it.
        movimento = mecaf::Campo(Registro(83), 6, -1);
        movimento.replace('/', QByteArray());
        movimento = movimento.left(6);
    }
    if (s.A & 0x20)
        fpEstado = estRequerZ;
    else if (s.B & 0x80)
        fpEstado = estRequerX;
    else if ((s.A & 0x04) && movimento == plat::Agora().toString(QStringLiteral("ddMMyy")).toLatin1())
        fpEstado = estBloqueada;
    else if ((s.A & 0x01) && (s.C & (0x02 | 0x10 | 0x20)))
        fpEstado = estPagamento;
    else if (s.A & 0x01)
        fpEstado = estVenda;
    else
        fpEstado = (Registro84(false) & 0x07) ? estRelatorio : estLivre;
    return fpEstado;
}

bool TVOZaECFMecaf::GetGavetaAberta()
{
    return LerStatus().F & 0x02;
}

bool TVOZaECFMecaf::GetPoucoPapel()
{
    return LerStatus().F & 0x40;
}

bool TVOZaECFMecaf::GetHorarioVerao()
{
    return LerStatus().A & 0x40;
}

bool TVOZaECFMecaf::GetChequePronto()
{
    return LerStatus().B & 0x04;
}

bool TVOZaECFMecaf::GetArredonda()
{
    if (fsArredonda == QLatin1Char(' '))
        fsArredonda = (Registro84(false) & 0x40) ? QLatin1Char('S') : QLatin1Char('N');
    return fsArredonda == QLatin1Char('S');
}

void TVOZaECFMecaf::FechaRelatorio()
{
    if (Registro84(true) & 0x07)
        EnviaComando("21", 12);
}
