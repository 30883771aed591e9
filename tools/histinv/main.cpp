// histinv: the thermal histories allowed by a sample's ages and track
// lengths, its chains run on the threads of one process.
#include "histinv.h"

int main(int argc, char **argv)
{
    SoloTeam team;
    return histinv_main(argc, argv, team, "histinv");
}
