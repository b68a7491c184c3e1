/*
 * Speaks the serial protocol of Bematech fiscal printers: frames a command, waits for its
 * acknowledgement, then splits the reply into data and status and turns error status into
 * exceptions. Two dialects exist, and fs25MFD selects between them; it decides the prefix byte and
 * whether two or four status bytes are expected, so Ativar settles it before reading anything else
 * from the printer. An operation that expects data sets fsBytesResp just before sending: a
 * positive count for a fixed reply, a negative value for a text, and 0 for status alone.
 * MontaPacote, EnviaComando_ECF and VerificaFimLeitura share that state, while
 * VerificaFimImpressao polls the printer with its own status request.
 */
#include "VOZaECFBematech.h"
#include "VOZaECFBematechCampos.h"

#include <VOZaCHQClass.h>
#include <VOZaDevice.h>
#include <VOZaErros.h>

#include <Relogio.h>
#include <Segredos.h>

#include <QScopeGuard>

#include <algorithm>
#include <array>

namespace bematech {
namespace {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ESC = '\x1B';
constexpr char FS = '\x1C';
// Byte 19 in decimal. Sent alone it asks only for the status; EnviaComando_ECF recognises it so
// that an open receipt is not reported as an error.
constexpr char PedidoStatus = '\x13';
constexpr int CodigoACK = 6;
constexpr int NAK = 21;

// The status bits, from bit 0 up. Paper low (ST1 bit 6) is only ever a warning.
const std::array<const char*, 8> textosST1 = {
    "Número de parâmetros de CMD inválido",
    "Cupom aberto",
    "Comando inexistente",
    "Primeiro dado de CMD não foi ESC (27d)",
    "Impressora em erro",
    "Erro no relógio",
    "Pouco papel",
    "Fim de papel",
};
// Indexed by bit like the table above, but no bit is skipped here. An ST2 of 17 has bits 0 and 4
// set, so it yields both "Comando não executado" and "Alíquota não programada".
const std::array<const char*, 8> textosST2 = {
    "Comando não executado",
    "CGC/IE do proprietário não programados",
    "Cancelamento não permitido",
    "Capacidade de alíquotas programáveis lotada",
    "Alíquota não programada",
    "Erro na Memória RAM CMOS não volátil",
    "Memória fiscal lotada",
    "Tipo de parâmetro de CMD inválido",
};

// The extended status of the printers with a detail memory, codes 1 to 218; any other code is not
// an error the printer documents.
const std::array<const char*, 218> textosST3 = {
    /*   1 */ "Comando inválido",
    /*   2 */ "Erro desconhecido",
    /*   3 */ "Número de parâmetro inválido",
    /*   4 */ "Tipo de parâmetro inválido",
    /*   5 */ "Todas alíquotas já programadas",
    /*   6 */ "Totalizador não fiscal já programado",
    /*   7 */ "Cupom fiscal aberto",
    /*   8 */ "Cupom fiscal fechado",
    /*   9 */ "ECF ocupado",
    /*  10 */ "Impressora em erro",
    /*  11 */ "Impressora sem papel",
    /*  12 */ "Impressora com cabeça levantada",
    /*  13 */ "Impressora off line",
    /*  14 */ "Alíquota não programada",
    /*  15 */ "Terminador de string faltando",
    /*  16 */ "Acréscimo ou desconto maior que o total do cupom fiscal",
    /*  17 */ "Cupom fiscal sem item vendido",
    /*  18 */ "Comando não efetivado",
    /*  19 */ "Sem espaço para novas formas de pagamento",
    /*  20 */ "Forma de pagamento não programada",
    /*  21 */ "Índice maior que número de forma de pagamento",
    /*  22 */ "Formas de pagamento encerradas",
    /*  23 */ "Cupom não totalizado",
    /*  24 */ "Comando maior que 7f",
    /*  25 */ "Cupom fiscal aberto e sem item",
    /*  26 */ "Cancelamento não imediatamente após",
    /*  27 */ "Cancelamento já efetuado",
    /*  28 */ "Comprovante de crédito ou débito não permitido ou já emitido",
    /*  29 */ "Meio de pagamento não permite tef",
    /*  30 */ "Sem comprovante não fiscal aberto",
    /*  31 */ "Comprovante de crédito ou débito já aberto",
    /*  32 */ "Reimpressão não permitida",
    /*  33 */ "Comprovante não fiscal já aberto",
    /*  34 */ "Totalizador não fiscal não programado",
    /*  35 */ "Cupom não fiscal sem item vendido",
    /*  36 */ "Acréscimo e desconto maior que total cnf",
    /*  37 */ "Meio de pagamento não indicado",
    /*  38 */ "Meio de pagamento diferente do total de recebimento",
    /*  39 */ "Não permitido mais de uma sangria ou suprimento",
    /*  40 */ "Relatório já programado",
    /*  41 */ "Relatório gerencial não programado",
    /*  42 */ "Relatório gerencial não permitido",
    /*  43 */ "Mfd não inicializada",
    /*  44 */ "Mfd ausente",
    /*  45 */ "Mfd sem número de série",
    /*  46 */ "Mfd já inicializada",
    /*  47 */ "Mfd lotada",
    /*  48 */ "Cupom não fiscal aberto",
    /*  49 */ "Memória fiscal desconectada",
    /*  50 */ "Memória fiscal sem número de série da mfd",
    /*  51 */ "Memória fiscal lotada",
    /*  52 */ "Data inicial inválida",
    /*  53 */ "Data final inválida",
    /*  54 */ "Contador de redução z inicial inválido",
    /*  55 */ "Contador de redução z final inválido",
    /*  56 */ "Erro de alocação",
    /*  57 */ "Dados do RTC incorretos",
    /*  58 */ "Data anterior ao último documento emitido",
    /*  59 */ "Fora de intervenção técnica",
    /*  60 */ "Em intervenção técnica",
    /*  61 */ "Erro na memória de trabalho",
    /*  62 */ "Já houve movimento no dia",
    /*  63 */ "Bloqueio por RZ",
    /*  64 */ "Forma de pagamento aberta",
    /*  65 */ "Aguardando primeiro proprietário",
    /*  66 */ "Aguardando RZ",
    /*  67 */ "Ecf ou loja igual a zero",
    /*  68 */ "Cupom adicional não permitido",
    /*  69 */ "Desconto maior que total vendido em ICMS",
    /*  70 */ "Recebimento não fiscal nulo não permitido",
    /*  71 */ "Acréscimo ou desconto maior que total não fiscal",
    /*  72 */ "Memória fiscal lotada para novo cartucho",
    /*  73 */ "Erro de gravação na MF",
    /*  74 */ "Erro de gravação na MFD",
    /*  75 */ "Dados do RTC anteriores ao último documento armazenado",
    /*  76 */ "Memória fiscal sem espaço para gravar leituras da MFD",
    /*  77 */ "Memória fiscal sem espaço para gravar versão do SB",
    /*  78 */ "Descrição igual a default não permitido",
    /*  79 */ "Extrapolado número de repetições permitidas",
    /*  80 */ "Segunda via do comprovante de crédito ou débito não permitido",
    /*  81 */ "Parcelamento fora da sequência",
    /*  82 */ "Comprovante de crédito ou débito aberto",
    /*  83 */ "Texto com sequência de ESC inválida",
    /*  84 */ "Texto com sequência de ESC incompleta",
    /*  85 */ "Venda com valor nulo",
    /*  86 */ "Estorno de valor nulo",
    /*  87 */ "Forma de pagamento diferente do total da sangria",
    /*  88 */ "Redução não permitida em intervenção técnica",
    /*  89 */ "Aguardando RZ para entrada em intervenção técnica",
    /*  90 */ "Forma de pagamento com valor nulo não permitido",
    /*  91 */ "Acréscimo e desconto maior que valor do item",
    /*  92 */ "Autenticação não permitida",
    /*  93 */ "Timeout na validação",
    /*  94 */ "Comando não executado em impressora bilhete de passagem",
    /*  95 */ "Comando não executado em impressora de Cupom Fiscal",
    /*  96 */ "Cupom Não Fiscal fechado",
    /*  97 */ "Parâmetro não ASCII em campo ASCII",
    /*  98 */ "Parâmetro não ASCII num em campo ASCII num",
    /*  99 */ "Tipo de transporte inválido",
    /* 100 */ "Data e hora inválida",
    /* 101 */ "Sem relatório gerencial",
    /* 102 */ "Número do totalizador não fiscal inválido",
    /* 103 */ "Parâmetro de acréscimo ou desconto inválido",
    /* 104 */ "Acréscimo ou desconto em sangria ou suprimento não permitido",
    /* 105 */ "Número do relatório gerencial inválido",
    /* 106 */ "Forma de pagamento fonte não programada",
    /* 107 */ "Forma de pagamento destino não programada",
    /* 108 */ "Estorno maior que forma pagamento",
    /* 109 */ "Caracter numérico na codificação GT não permitido",
    /* 110 */ "Erro na inicialização da MF",
    /* 111 */ "Nome do totalizador em branco não permitido",
    /* 112 */ "Data e hora anteriores ao último doc armazenado",
    /* 113 */ "Parâmetro de acréscimo ou desconto inválido",
    /* 114 */ "Item anterior aos trezentos últimos",
    /* 115 */ "Item não existe ou já cancelado",
    /* 116 */ "Código com espaços não permitido",
    /* 117 */ "Descrição sem caracter alfabético não permitido",
    /* 118 */ "Acréscimo maior que valor do item",
    /* 119 */ "Desconto maior que valor do item",
    /* 120 */ "Desconto em iss não permitido",
    /* 121 */ "Acréscimo em item já efetuado",
    /* 122 */ "Desconto em item já efetuado",
    /* 123 */ "Erro na Memória Fiscal chamar credenciado",
    /* 124 */ "Aguardando gravação na Memória Fiscal",
    /* 125 */ "Caracter repetido na codificação do GT",
    /* 126 */ "Versão já gravada na memória fiscal",
    /* 127 */ "Estouro de capacidade no cheque",
    /* 128 */ "Timeout na leitura do cheque",
    /* 129 */ "Mês inválido",
    /* 130 */ "Coordenada inválida",
    /* 131 */ "Sobreposição de texto",
    /* 132 */ "Sobreposição de texto no valor",
    /* 133 */ "Sobreposição de texto no extenso",
    /* 134 */ "Sobreposição de texto no favorecido",
    /* 135 */ "Sobreposição de texto na localidade",
    /* 136 */ "Sobreposição de texto no opcional",
    /* 137 */ "Sobreposição de texto no dia",
    /* 138 */ "Sobreposição de texto no mês",
    /* 139 */ "Sobreposição de texto no ano",
    /* 140 */ "Usando MFD de outro ECF",
    /* 141 */ "Primeiro dado diferente de ESC ou 1C",
    /* 142 */ "Não permitido alterar sem intervenção técnica",
    /* 143 */ "Dados da última RZ corrompidos",
    /* 144 */ "Comando não permitido no modo inicialização",
    /* 145 */ "Aguardando acerto de relógio",
    /* 146 */ "MFD já inicializada para outra memória fiscal",
    /* 147 */ "Aguardando acerto do relógio ou desbloqueio pelo teclado",
    /* 148 */ "Valor forma de pagamento maior que máximo permitido",
    /* 149 */ "Razão social em branco",
    /* 150 */ "Nome de fantasia em branco",
    /* 151 */ "Endereço em branco",
    /* 152 */ "Estorno de CDC não permitido",
    /* 153 */ "Dados do proprietário iguais ao atual",
    /* 154 */ "Estorno de forma de pagamento não permitido",
    /* 155 */ "Descrição forma de pagamento igual já programada",
    /* 156 */ "Acerto de horário de verão só imediatamente após Redução Z",
    /* 157 */ "Intervenção técnica não permitida MF reservada para Redução Z",
    /* 158 */ "Senha CNPJ inválida",
    /* 159 */ "Timeout na inicialização de nova MF",
    /* 160 */ "Dados da MFD não encontrados",
    /* 161 */ "Sangria ou Suprimento devem ser únicos no comprovante não fiscal",
    /* 162 */ "Índice da forma de pagamento nulo não permitido",
    /* 163 */ "UF de destino inválida",
    /* 164 */ "Tipo de transporte incompatível com a UF de destino",
    /* 165 */ "Descrição do primeiro item do Bilhete de passagem diferente de “TARIFA”",
    /* 166 */ "Aguardando impressão de cheque ou autenticação",
    /* 167 */ "Programação de CNPJ e IE preenchido com espaços em branco não permitido",
    /* 168 */ "Número de impressões da fita detalhe nesta intervenção técnica esgotado",
    /* 169 */ "Cupom fiscal já sub-totalizado",
    /* 170 */ "Cupom não sub-totalizado",
    /* 171 */ "Acréscimo em sub-total já efetuado",
    /* 172 */ "Desconto em sub-total já efetuado",
    /* 173 */ "Acréscimo com valor nulo não permitido",
    /* 174 */ "Desconto com valor nulo não permitido",
    /* 175 */ "Cancelamento de acréscimo ou desconto em sub-total não permitido",
    /* 176 */ "Data inválida",
    /* 177 */ "Valor do cheque nulo não permitido",
    /* 178 */ "Valor do cheque inválido",
    /* 179 */ "Cheque sem a informação da localidade não permitido",
    /* 180 */ "Cancelamento de acréscimo em item não permitido",
    /* 181 */ "Cancelamento de desconto em item não permitido",
    /* 182 */ "Número máximo de itens atingido",
    /* 183 */ "Número do item nulo não permitido",
    /* 184 */ "Mais que duas alíquotas diferentes no Bilhete de Passagem não permitido",
    /* 185 */ "Acréscimo ou Desconto em item não permitido",
    /* 186 */ "Cancelamento de acréscimo ou desconto em item não permitido",
    /* 187 */ "Clichê já impresso",
    /* 188 */ "Texto opcional do cheque excedeu o máximo de linhas permitido",
    /* 189 */ "Impressão automática no verso não disponível neste equipamento",
    /* 190 */ "Timeout na inserção do cheque",
    /* 191 */ "Overflow na capacidade de texto do comprovante de débito ou crédito",
    /* 192 */ "Programação de espaços entre cupons menor que o mínimo permitido",
    /* 193 */ "Equipamento não possui leitor de cheque",
    /* 194 */ "Programação de alíquota com valor nulo não permitido",
    /* 195 */ "Erro nao documentado",
    /* 196 */ "Parâmetro Baud Rate inválido",
    /* 197 */ "Configuração permitida somente pela porta do fisco",
    /* 198 */ "Valor total do item excede 11 dígitos",
    /* 199 */ "Programação da moeda com espaços em branco não permitido",
    /* 200 */ "Casa decimais devem ser programadas com 2 ou 3",
    /* 201 */ "Erro não documento",
    /* 202 */ "Identificação do consumidor não permitido para sangria ou suprimento",
    /* 203 */ "Casas decimais em quantidade maior que permitida",
    /* 204 */ "Casas decimais do unitário maior que a permitida",
    /* 205 */ "Posição reservada para ICMS",
    /* 206 */ "Posição reservada para ISSQN",
    /* 207 */ "Todas as alíquotas com a mesma vinculação não permitida",
    /* 208 */ "Data de embarque anterior à data de emissão",
    /* 209 */ "Alíquota para ISSQN não permitida sem inicialização da Inscrição Municipal",
    /* 210 */ "Pacote do clichê gráfico fora da seqüência",
    /* 211 */ "Espaço para armazenamento do clichê gráfico esgotado",
    /* 212 */ "Clichê gráfico não disponível para confirmação",
    /* 213 */ "CRC do clichê gráfico diferente do informado",
    /* 214 */ "Intervalo inválido",
    /* 215 */ "Usuário já programado",
    /* 216 */ "Troca de MFD não danificada não permitida",
    /* 217 */ "Detectada abertura do equipamento",
    /* 218 */ "Cancelamento de Acréscimo/Desconto não permitido",
};

// Codes start at 1 and the array at 0, so code 11 is read from index 10. The texts depend on their
// position: inserting or removing one shifts the meaning of the codes after it.
constexpr int UltimoST3 = int(textosST3.size());

// The data bytes of each information register and whether they come packed in BCD; the registers
// not listed answer two BCD bytes.
struct Registrador {
    // Counts the data alone. The two or four status bytes are added where the reply's length is
    // checked.
    int bytes;
    // Packed BCD carries two decimal digits per byte, so a register of 9 bytes gives 18 digits.
    bool bcd;
};

// The size must be exact, since EnviaComando_ECF rejects a longer reply and finds the status bytes
// by counting from it.
Registrador registrador(int numero)
{
    // Each row lists separate register numbers, not a range: {3, 68} covers those two registers
    // and nothing between them.
    struct Faixa {
        // The numbers live in arrays that last as long as the static table only because the rows
        // are brace-initialised in place. Giving Faixa a constructor that takes the list would
        // leave this member pointing at arrays already gone.
        std::initializer_list<int> numeros;
        Registrador r;
    };
    static const Faixa tabela[] = {
        {{0}, {15, false}},
        {{2}, {33, false}},
        {{3, 68}, {9, true}},
        {{4, 5, 22, 30, 66, 77, 78, 79, 80, 81, 82}, {7, true}},
        {{6, 7, 27, 31, 41, 54, 55, 56, 67, 253}, {3, true}},
        {{13}, {186, false}},
        {{16, 29, 70}, {2, false}},
        {{17, 20, 21, 28, 65, 74, 75, 76, 254}, {1, false}},
        {{23, 26, 64, 72}, {6, true}},
        {{24, 73}, {18, true}},
        {{25}, {171, true}},
        {{32}, {1925, false}},
        {{33}, {1550, false}},
        {{34}, {600, false}},
        {{40, 42, 43, 44, 58}, {20, false}},
        {{47}, {60, true}},
        {{48, 51}, {570, false}},
        {{49}, {620, false}},
        {{50}, {780, false}},
        {{60}, {42, false}},
        {{61}, {6, false}},
        {{62, 63}, {10, false}},
    };
    for (const Faixa& f : tabela)
        if (std::find(f.numeros.begin(), f.numeros.end(), numero) != f.numeros.end())
            return f.r;
    // Unlisted registers get this default instead of an error, so a register with another size has
    // to be added to the table before it is read.
    return {2, true};
}

QByteArray hora()
{
    return plat::Agora().toString(QStringLiteral("hh:mm:ss:zzz")).toLatin1();
}

quint8 byteEm(const QByteArray& b, qsizetype i)
{
    // An index outside the reply gives 0, which is how a truncated reply ends up with zero status
    // bytes instead of an out-of-range read.
    return i >= 0 && i < b.size() ? quint8(b.at(i)) : 0;
}

bool bit(int valor, int n)
{
    return (valor >> n) & 1;
}

// Control characters spelled out, the rest of the text as it is.
QByteArray legivel(const QByteArray& texto)
{
    QByteArray r;
    // The cast to quint8 matters where char is signed: accented bytes from 128 up would otherwise
    // be negative and be treated as control characters.
    for (const char c : texto)
        r += quint8(c) < 32 ? TVOZaDevice::TraduzirBytes(QByteArray(1, c)) : QByteArray(1, c);
    return r;
}

// Returns quietly on a valid acknowledgement and otherwise throws EVOZaECFSemResposta, the one
// type the send loop catches to try again.
void confereACK(int ack, const QString& modelo)
{
    if (TVOZaECFBematech::ACKValido(ack))
        return;
    // Zero stands for silence, because the caller leaves fsACK at 0 when no byte arrives in time.
    // A received byte of value 0 gives the same message.
    if (ack == 0)
        throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(modelo));
    if (ack == NAK)
        throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (ACK = 21)").arg(modelo));
    throw EVOZaECFSemResposta(
        QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2)").arg(modelo).arg(ack));
}

}  // namespace
}  // namespace bematech

// --- creation ----------------------------------------------------------------------------------------

TVOZaECFBematech::TVOZaECFBematech(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    // The device may be absent here; Ativar checks for it again and refuses to go on without one.
    if (fpDevice)
        fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Bematech");
    fpRFDID = QStringLiteral("BE");
    fpPaginaDeCodigo = 850;
    fpIdentificaConsumidorRodape = true;
    fsModelosCheque = std::make_unique<TVOZaCHQModelos>(true);
}

TVOZaECFBematech::~TVOZaECFBematech()
{
    // Done in the destructor's body because the members still exist at this point; they are
    // destroyed only after it ends.
    plat::ApagarSegredo(fsChaveBematech1);
    plat::ApagarSegredo(fsChaveBematech2);
}

// --- frame and acknowledgement -----------------------------------------------------------------------

QByteArray TVOZaECFBematech::MontaPacote(const QByteArray& cmd) const
{
    // An empty command gives an empty frame, which also keeps at(0) below within bounds.
    if (cmd.isEmpty())
        return {};
    QByteArray comando = cmd;
    // A command that already starts with ESC or FS keeps its own prefix, whatever the dialect. Any
    // other gets the prefix fs25MFD calls for.
    if (comando.at(0) != bematech::ESC && comando.at(0) != bematech::FS)
        comando.prepend(fs25MFD ? bematech::FS : bematech::ESC);
    // The length counts the prefixed command plus the two checksum bytes, but not STX or the
    // length itself. The status request with ESC becomes 1B 13, so n is 4 and the sum is 27 + 19 =
    // 46, giving the frame 02 04 00 1B 13 2E 00.
    const qsizetype n = comando.size() + 2;
    quint32 soma = 0;
    // Added as unsigned bytes, since a negative char would spoil the sum. The prefix is included,
    // so it has to be in place before this loop.
    for (const char c : comando)
        soma += quint8(c);
    QByteArray frame;
    frame.reserve(comando.size() + 5);
    frame += bematech::STX;
    // Length and checksum both go low byte first. A length of 300 is sent as 44 and then 1.
    frame += char(n % 256);
    frame += char((n / 256) % 256);
    frame += comando;
    frame += char(soma % 256);
    frame += char((soma / 256) % 256);
    return frame;
}

bool TVOZaECFBematech::ACKValido(int AByte)
{
    // Two values count as acknowledgement, 6 and 255. Zero does not, so clearing fsACK marks a
    // command as not yet accepted.
    return AByte == bematech::CodigoACK || AByte == 255;
}

// --- one command -------------------------------------------------------------------------------------

QByteArray TVOZaECFBematech::EnviaComando_ECF(const QByteArray& cmd)
{
    // Every operation sets the reply's size just before it sends; whatever happens, the next one
    // starts from none.
    const auto fim = qScopeGuard([this] { fsBytesResp = 0; });
    // Clearing fsACK is what lets the send loop run at all, as its condition would already be met
    // by the previous command's acknowledgement. The cleared status keeps an old error from being
    // read as this command's if sending fails.
    fsACK = fsST1 = fsST2 = fsST3 = 0;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    fsFalhasFimImpressao = 0;
    // Compared with the command as given, before framing, so a status request passed with its
    // prefix already on would not match.
    const bool pedidoStatus = cmd == QByteArray(1, bematech::PedidoStatus);

    const QByteArray frame = MontaPacote(cmd);
    SetDeadlockTimeout(2000);

    // Counts bad or missing acknowledgements over the whole command. A transmission that returns
    // false does not add to it.
    int falhas = 0;
    while (!ACKValido(fsACK)) {
        fsACK = 0;
        // Bytes left over from an earlier exchange would otherwise be read as this command's
        // acknowledgement.
        SerialPurge();
        // fsACK is still 0 here, so the loop goes round and sends the same frame again.
        if (!TransmitirComando(frame))
            continue;
        quint8 b = 0;
        // TimeOut() is in seconds and the read takes milliseconds. When nothing arrives, fsACK
        // stays 0 and confereACK reports no response.
        const bool recebeu = SerialRecvByte(TimeOut() * 1000, b);
        if (recebeu)
            fsACK = b;
        GravaLog("   " + bematech::hora() + " RX <- ACK = " + QByteArray::number(fsACK) +
                 " Falha: " + QByteArray::number(falhas));
        // A stray byte where the acknowledgement belongs, with the printer still talking behind
        // it: the printer took the command and is answering it, and sending it again could print
        // it twice. Only a lone bad byte (or a lone NAK) is sent again.
        if (recebeu && !ACKValido(fsACK)) {
            const QByteArray resto = SerialRecvPacket(50);
            if (!resto.isEmpty()) {
                // The stray byte goes back in front of the rest, so fpRespostaComando holds what
                // was received in its original order.
                fpRespostaComando = QByteArray(1, char(fsACK)) + resto;
                // Thrown before the try block below, so the retry logic cannot catch it and send
                // the command again.
                throw EVOZaECFSemResposta(
                    QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2 seguido de %3 bytes)")
                        .arg(ModeloStr())
                        .arg(fsACK)
                        .arg(resto.size()));
            }
        }
        try {
            bematech::confereACK(fsACK, ModeloStr());
        } catch (const EVOZaECFSemResposta& e) {
            // Clears whatever is left of the bad answer before the next attempt or the question to
            // the operator.
            SerialPurge();
            ++falhas;
            // The first two failures are retried on their own after 100 ms. The third reaches the
            // question, so an unattended command is sent three times before it gives up.
            if (falhas < 3) {
                plat::Esperar(100);
                continue;
            }
            // Counted over the whole command: from the third failure on, every one asks.
            const QString pergunta = e.mensagem() +
                                     QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                                    "experimente desligar a impressora durante 5 seg,\r\n"
                                                    "liga-la novamente, e repetir a operação...");
            // With fsRetentar off nobody is asked and the last acknowledgement error goes to the
            // caller. A yes returns to the loop with falhas still at 3 or more, so the next
            // failure asks again.
            if (!fsRetentar || !PerguntaRetentar(pergunta, QStringLiteral("LerACK")))
                throw;
        }
    }

    // Filled in only once the command is acknowledged; after a failure to send it stays empty. It
    // holds the complete frame, not the bare command.
    fpComandoEnviado = frame;
    LerResposta();
    const QByteArray& r = fpRespostaComando;

    // A fixed reply is exactly its data and the status bytes: anything more means bytes that are
    // not the printer's answer to this command (noise before it or after it), and nothing in it
    // can be trusted.
    const int status = fs25MFD ? 4 : 2;
    // For a register of 9 data bytes the limit is 11 bytes with two status bytes and 13 with four.
    // Shorter replies pass this test.
    if (fsBytesResp >= 0 && r.size() > fsBytesResp + status)
        throw EVOZaECFSemResposta(
            QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (%2 bytes, esperados %3)")
                .arg(ModeloStr())
                .arg(r.size())
                .arg(fsBytesResp + status));

    // A reply cut short leaves the missing status bytes 0 and the data what arrived.
    QByteArray dados;
    int st3Baixo = 0, st3Alto = 0;
    // The two kinds of reply are laid out in opposite order: a fixed reply has its data first and
    // the status after it, a text has the status first and the characters after it.
    if (fsBytesResp >= 0) {
        dados = r.left(fsBytesResp);
        fsST1 = bematech::byteEm(r, fsBytesResp);
        fsST2 = bematech::byteEm(r, fsBytesResp + 1);
        st3Baixo = bematech::byteEm(r, fsBytesResp + 2);
        st3Alto = bematech::byteEm(r, fsBytesResp + 3);
    } else {
        fsST1 = bematech::byteEm(r, 0);
        fsST2 = bematech::byteEm(r, 1);
        st3Baixo = bematech::byteEm(r, 2);
        st3Alto = bematech::byteEm(r, 3);
        const qsizetype inicio = fs25MFD ? 4 : 2;
        // The last byte, the closing ETX, is dropped. With two status bytes, a reply of 00 00 'A'
        // 'B' 03 has size 5, so mid(2, 2) gives "AB". With no character between the status and the
        // last byte, dados stays empty.
        if (r.size() > inicio + 1)
            dados = r.mid(inicio, r.size() - inicio - 1);
    }
    // The low byte comes first, so 11 followed by 0 is code 11. In the older dialect a text's
    // third and fourth bytes are already its characters, which is why fsST3 is left at 0 there.
    if (fs25MFD)
        fsST3 = st3Alto * 256 + st3Baixo;

    // Comes before the error check, so the warning is given even when the same command goes on to
    // fail.
    if (bematech::bit(fsST1, 6))
        AvisaPoucoPapel();

    QString erro;
    if (fs25MFD) {
        // An extended code counts as an error only if ST1 or ST2 is non-zero as well, and only
        // within the table's range, which also keeps the index valid.
        if (fsST3 > 0 && fsST3 <= bematech::UltimoST3 && fsST1 + fsST2 != 0)
            erro = QString::fromUtf8(bematech::textosST3[std::size_t(fsST3 - 1)]) + QStringLiteral("\r\n");
    } else {
        for (int n = 0; n < 8; ++n) {
            // Two bits are not errors here: low paper, already announced above, and an open
            // receipt when only the status was asked for. The loop does not stop at the first
            // match, so several errors are reported together, one per line.
            if (bematech::bit(fsST1, n) && n != 6 && !(n == 1 && pedidoStatus))
                erro += QString::fromUtf8(bematech::textosST1[std::size_t(n)]) + QStringLiteral("\r\n");
            if (bematech::bit(fsST2, n))
                erro += QString::fromUtf8(bematech::textosST2[std::size_t(n)]) + QStringLiteral("\r\n");
        }
    }

    if (!erro.isEmpty()) {
        erro = QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\n").arg(ModeloStr()) + erro;
        // ST1 bit 7 signals the end of paper in both dialects, and code 11 only in the newer one,
        // as fsST3 is 0 otherwise. If TrataErroSemPapel returns, no exception follows and the data
        // read is still returned.
        if (bematech::bit(fsST1, 7) || fsST3 == 11)
            TrataErroSemPapel();
        else
            throw EVOZaECFSemResposta(erro);
    } else {
        // The pause applies only to commands that ended without an error.
        plat::Esperar(fsIntervaloAposComando);
    }
    return dados;
}

// --- end of the reply and of the printing ------------------------------------------------------------

bool TVOZaECFBematech::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    // With a fixed size the length alone settles it: 9 data bytes are complete at 11 bytes, or at
    // 13 with the extended status. The content is not looked at, since binary data may contain an
    // ETX.
    if (fsBytesResp >= 0)
        return Retorno.size() >= fsBytesResp + (fs25MFD ? 4 : 2);

    // A text: status bytes with an error mean no text follows.
    if (Retorno.size() >= 2 && (Retorno.at(0) != 0 || Retorno.at(1) != 0))
        return true;
    // Only the last six bytes are searched, so an ETX further back in a long text does not cost
    // another second of waiting.
    if (!Retorno.right(6).contains(bematech::ETX))
        return false;
    // The ETX may be a byte of the text itself: the reply has ended only when the line stays quiet
    // for a second. That second is not the printer's silence the deadline counts, so the deadline
    // starts again either way: a short TimeOut must not turn a whole text into a time-out.
    QByteArray mais;
    try {
        // If the read throws, mais stays empty and the reply is taken as finished, the same as a
        // quiet line.
        mais = SerialRecvPacket(1000);
    } catch (const std::exception&) {
    }
    TempoLimite = plat::Agora().addSecs(TimeOut());
    if (mais.isEmpty())
        return true;
    // The extra bytes belong to the reply, so they are kept and the test has to be made again on
    // the longer text.
    Retorno += mais;
    return false;
}

bool TVOZaECFBematech::VerificaFimImpressao(QDateTime& TempoLimite)
{
    // Without a device there is nothing to wait for, so the printing counts as finished.
    if (!fpDevice)
        return true;
    // Being off line is not counted as a failure; it only means not finished yet, after a short
    // wait.
    if (!EmLinha(1)) {
        plat::Esperar(100);
        GravaLog("   " + bematech::hora() + " VerificaFimImpressao: ECF fora de linha");
        return false;
    }
    // Kept in a local variable, and the request goes straight to the device, so fsACK and the
    // status and reply of the command being waited for are not overwritten.
    int ack = 0;
    bool terminou = false;
    try {
        const QByteArray frame = MontaPacote(QByteArray(1, bematech::PedidoStatus));
        GravaLog("   " + bematech::hora() + " VerificaFimImpressao: Pedindo o Status (19)");
        SerialPurge();
        fpDevice->EnviaString(frame);
        quint8 b = 0;
        if (SerialRecvByte(1500, b))
            ack = b;
        // Caught by the handler just below, so a wrong acknowledgement and a failed read are
        // logged and counted in one place.
        if (!ACKValido(ack))
            throw EVOZaECFErro(QStringLiteral("ACK não válido"));
        GravaLog("   " + bematech::hora() + " VerificaFimImpressao: ACK = " + QByteArray::number(ack) +
                 ", OK... Aguardando ST1 e ST2");
        // An acknowledgement proves the printer is alive, so the deadline starts afresh even if
        // the status is still held back by a long print.
        TempoLimite = plat::Agora().addSecs(TimeOut());
        fsFalhasFimImpressao = 0;
        // While it prints the printer holds its status back. The newer printers follow ST1 and ST2
        // with their two extended status bytes: they are read here too, for at a slow line they are
        // still arriving after the purge before the next command, and their first (0) would be taken
        // for that command's acknowledgement, the command sent again and run twice.
        terminou = SerialRecvBufferStr(fs25MFD ? 4 : 2, 2000).size() >= 2;
    } catch (const std::exception& e) {
        // A miss is counted only when the request itself was not acknowledged and a text reply is
        // expected. Silence after a valid acknowledgement just gives false, as the printer may
        // still be printing.
        if (!ACKValido(ack) && fsBytesResp < 0)
            ++fsFalhasFimImpressao;
        GravaLog("   " + bematech::hora() + " VerificaFimImpressao: ACK = " + QByteArray::number(ack) +
                 " - Falhas = " + QByteArray::number(fsFalhasFimImpressao) + " - Erro: " +
                 bematech::legivel(VOZaNomeClasseErro(e).toUtf8() + ' ' + QByteArray(e.what())));
        terminou = false;
    }
    // Reached at the eleventh counted miss; an acknowledged request or a new command takes the
    // count back to 0. It stands outside the try, so this exception does reach the caller.
    if (fsFalhasFimImpressao > 10)
        throw EVOZaECFSemResposta(
            QStringLiteral("VerificaFimImpressao: Impressora %1 não está em linha").arg(ModeloStr()));
    return terminou;
}

// --- activation --------------------------------------------------------------------------------------

void TVOZaECFBematech::Ativar()
{
    // A second call changes nothing: the dialect and the values already read are kept.
    if (fpAtivo)
        return;
    // Checked before the base class activates, so a wrong port leaves nothing to undo.
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(ModeloStr()));
    TVOZaECFClass::Ativar();

    // Values remembered from an earlier activation are dropped, since another printer may now be
    // connected. Prop, for one, asks the printer only while fsProp is empty.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    fsNumCRO.clear();
    fsSubModeloECF.clear();
    fsTotalizadoresParciais.clear();
    fsNumCOOInicial.clear();
    fsNFCodCNF.clear();
    fsNFCodFPG.clear();
    fsProp.clear();
    fsNFValor = plat::Decimal();
    fpMFD = false;
    fpTermica = false;
    fsArredonda = QLatin1Char(' ');

    // Builds the exception without throwing it, so both places that find no acknowledgement give
    // the same message.
    const auto naoInicializada = [this] {
        return EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(ModeloStr()));
    };
    try {
        fsACK = 0;
        // Which protocol: the newer printers take the status request framed with FS, the old
        // ones refuse it. That first try asks nobody.
        fs25MFD = true;
        bool mfd = true;
        {
            // With fsRetentar off, the third failure throws instead of asking the operator. The
            // guard restores the previous value whether the request succeeds or throws.
            const bool retentar = fsRetentar;
            fsRetentar = false;
            const auto volta = qScopeGuard([this, retentar] { fsRetentar = retentar; });
            try {
                fpComandoLOG = "Ativar: status (FS)";
                // The FS frame is 02 04 00 1C 13 2F 00. A printer that refuses it receives it
                // three times, and then the ESC request below follows.
                EnviaComando(QByteArray(1, bematech::PedidoStatus));
            } catch (const std::exception&) {
                // Any exception leads to the ESC attempt, including an error the printer itself
                // reported, not only a refused frame.
                mfd = false;
            }
        }
        if (!mfd) {
            // Has to change before the second request, because both the prefix and the number of
            // status bytes expected depend on it.
            fs25MFD = false;
            try {
                fpComandoLOG = "Ativar: status (ESC)";
                EnviaComando(QByteArray(1, bematech::PedidoStatus));
            } catch (const std::exception&) {
                // A printer that never acknowledged is not there, whatever the last refusal said.
                if (!ACKValido(fsACK))
                    throw naoInicializada();
                // A printer that acknowledged but reported an error is present, so its own message
                // goes on to the caller.
                throw;
            }
        }
        if (!ACKValido(fsACK))
            throw naoInicializada();

        // These reads rely on the dialect found above; with the wrong one, the prefix and the
        // reply sizes would not fit the printer.
        GetNumVersao();
        // The result is not used; the call is made so that the number is already in fsProp when it
        // is needed.
        Prop();
        if (GetNumSerie().startsWith(QLatin1String("5708")))
            fpColunas = 40;
    } catch (...) {
        // Undoes the activation after any failure from here back to the first status request, and
        // then passes on the original exception.
        Desativar();
        throw;
    }
}

// --- information registers and the owner's number ----------------------------------------------------

QByteArray TVOZaECFBematech::RetornaInfoECF(const QString& Registrador)
{
    // Text that is not a number falls back to register 0 instead of failing, which asks for 15 raw
    // bytes.
    bool ok = false;
    int numero = Registrador.trimmed().toInt(&ok);
    if (!ok)
        numero = 0;
    // Brings the number into 0 to 255, one byte of the command. The remainder of a negative number
    // is negative in C++, hence the added 256: -1 becomes 255 and 256 becomes 0.
    numero = ((numero % 256) + 256) % 256;
    const bematech::Registrador reg = bematech::registrador(numero);
    fpComandoLOG = "RetornaInfoECF(" + Registrador.toUtf8() + ")";
    // Set immediately before sending, since a finished command puts it back to 0 and any other
    // command in between would lose it.
    fsBytesResp = reg.bytes;
    const QByteArray dados = EnviaComando(QByteArray("#") + char(numero));
    // BCD registers come back as text digits; the others come back as the raw bytes, which may
    // include zeros and control characters, so callers must know which kind they asked for.
    return reg.bcd ? BematechCupom::DigitosBCD(dados).trimmed() : dados;
}

QString TVOZaECFBematech::Prop()
{
    // While inactive it answers "1" without contacting the printer and without storing it, so the
    // real number is still read after activation.
    if (!fpAtivo)
        return QStringLiteral("1");
    if (fsProp.isEmpty()) {
        bool ok = false;
        const int usuario = GetUsuarioAtual().trimmed().toInt(&ok);
        // Going through an integer removes leading zeros: "0002" is stored as "2". An answer that
        // is not a number is stored as "1", and it too stays until the next activation clears it.
        fsProp = ok ? QByteArray::number(usuario) : QByteArray("1");
    }
    return QString::fromLatin1(fsProp);
}
