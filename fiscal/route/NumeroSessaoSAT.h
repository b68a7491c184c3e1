#pragma once
// The session numbers of the SAT and MF-e commands. The components would each draw one at random,
// and terminals sharing one MF-e exchange folder tell their files apart by that number alone; so every
// SAT component and Integrador the program creates takes its numbers from the database's one cycle.
namespace plat {
class Conexao;
}

// The next number of the shared cycle: 1 to 999998, then 1 again. A number drawn is never drawn
// again within the cycle, whatever becomes of the transaction that drew it. A database failure throws
// plat::Erro "Não foi possível obter o número de sessão do SAT: " + the server's message.
int NumeroSessaoSAT(plat::Conexao* conexao = nullptr);

// The session-number handler (OnGetNumeroSessao) of the program's SAT components and Integradores: the
// number from the cycle in place of the component's own, on the main connection.
void ObterNumeroSessaoSAT(int& NumeroSessao);
