#pragma once
// A fixture of this folder's FiscNET tests: the driver whole, its exchange included, with only the
// wire replaced: what it transmits is recorded as "name;parameters" (the sequence and the length
// left out, so a case reads as the command table), and each reply comes from a script by command
// ("PagaCupom"), by register ("LeInteiro:COO") or, for a table read, by the command whole
// ("LeAliquota;CodAliquotaProgramavel=2"): the code and the values as the printer writes them
// ("0;ValorInteiro=12", "8086;NomeErro=\"...\" Circunstancia=\"...\""). An entry's last reply stays for
// the commands after it; a command without an entry is answered "0;". The port is a pseudo-terminal
// that nobody answers, so the device opens as a serial line would.
#include "DonoECFTeste.h"
#include "PortasCOMIsoladas.h"

#include <ParPty.h>
#include <VOZaDevice.h>
#include <VOZaECFFiscNET.h>

#include <deque>
#include <map>
#include <vector>

namespace ecfteste {

class FiscNETRoteirizado : public TVOZaECFFiscNET {
public:
    using TVOZaECFFiscNET::TVOZaECFFiscNET;

    // The driver active on the printer the script describes, without the activation's reads.
    void ligar(const char* versao = "01.00.02")
    {
        fpDevice->Ativar();
        fpAtivo = true;
        fsNumVersao = QString::fromLatin1(versao);
    }
    bool emPagamento() const { return fsEmPagamento; }
    void definirPAF(const QString& paf) { fsPAF = paf; }
    void definirModelo(const QString& modelo) { fsModeloECF = modelo; }
    void definirColunas(int colunas) { fpColunas = colunas; }

    // Replies of a command or register, in order (in place of any given before).
    void roteiro(const QString& chave, std::initializer_list<const char*> respostas)
    {
        auto& f = m_roteiro[chave];
        f.clear();
        for (const char* r : respostas)
            f.push_back(QByteArray(r));
    }
    void roteiro(const QString& chave, const std::vector<QByteArray>& respostas)
    {
        m_roteiro[chave] = std::deque<QByteArray>(respostas.begin(), respostas.end());
    }
    // The error reply of code `codigo`, as the printer names it.
    static QByteArray erro(int codigo, const char* nome, const char* circunstancia = "recusado")
    {
        return QByteArray::number(codigo) + ";NomeErro=\"" + nome + "\" Circunstancia=\"" + circunstancia + '"';
    }

    std::vector<QByteArray> enviados;
    // The reply time-out each command was read with, in seconds (the device's, raised by the
    // command's own).
    std::vector<int> prazos;
    // Only the commands, without the register reads.
    std::vector<QByteArray> comandos() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& e : enviados)
            if (!e.startsWith("Le"))
                r.push_back(e);
        return r;
    }
    // The names of what was sent, register reads included ("LeInteiro:COO").
    std::vector<QByteArray> nomes() const
    {
        std::vector<QByteArray> r;
        for (const QByteArray& e : enviados)
            r.push_back(chaveDe(e).toLatin1());
        return r;
    }

protected:
    bool TransmitirComando(const QByteArray& cmd) override
    {
        // "{seq;name;params;L}" -> "name;params"
        const QByteArray corpo = cmd.mid(1, cmd.lastIndexOf(';') - 1);
        enviados.push_back(corpo.mid(corpo.indexOf(';') + 1));
        return true;
    }
    void LerResposta() override
    {
        prazos.push_back(fpDevice->TimeOut());
        QByteArray corpo = "0;";
        const auto it = m_roteiro.find(chaveDe(enviados.back()));
        if (it != m_roteiro.end() && !it->second.empty()) {
            corpo = it->second.front();
            if (it->second.size() > 1)
                it->second.pop_front();
        }
        fpRespostaComando = '{' + QByteArray::number(FiscNETComando()->Cont()) + ';' + corpo + ";0}";
    }

private:
    static QString chaveDe(const QByteArray& enviado)
    {
        const qsizetype p = enviado.indexOf(';');
        const QByteArray nome = enviado.left(p);
        if (!nome.startsWith("Le"))
            return QString::fromLatin1(nome);
        const qsizetype a = enviado.indexOf('"', p);
        // a table read asks by code: the command whole ("LeAliquota;CodAliquotaProgramavel=2")
        if (a < 0)
            return QString::fromLatin1(enviado);
        const qsizetype b = enviado.indexOf('"', a + 1);
        return QString::fromLatin1(nome + ':' + enviado.mid(a + 1, b - a - 1));
    }
    std::map<QString, std::deque<QByteArray>> m_roteiro;
};

// The scripted driver on its owner and pseudo-terminal.
struct BancadaFiscNET {
    BancadaFiscNET() : dono(QStringLiteral("COM9")), ecf(&dono)
    {
        TVOZaDevice::DefinirCaminhoCOM(9, pty.caminho);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(1);
    }
    PortasCOMIsoladas portas;
    testsupport::ParPty pty;
    DonoECFTeste dono;
    FiscNETRoteirizado ecf;
};

}  // namespace ecfteste
