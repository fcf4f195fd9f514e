"""The README's command for spreading files over several hosts with GNU
parallel, run word for word against two ssh servers on loopback addresses
(127.0.0.1 and 127.0.0.2, each its own sshd), which stand for two machines:
each job's file goes to a host, is converted there by the tarnex on that
host's PATH, comes back beside the original, and nothing is left on the
host. It starts servers and needs GNU parallel, rsync and OpenSSH, so CTest
has it only with TARNEX_REMOTE_TESTS, under the label "remote"
(scripts/remote.sh)."""
import os
import pwd
import re
import shutil
import socket
import tempfile
import time
import unittest

from tarnex_e2e import TARNEX, UNDER_WINE, Processes, expected, run_command

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")
HOSTS = ["127.0.0.1", "127.0.0.2"]


def readme_command():
    """The shell lines of the README's block that runs parallel over ssh."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    blocks = re.findall(r"```sh\n(.*?)```", text, re.S)
    found = [b for b in blocks if "parallel" in b and "--trc" in b]
    if len(found) != 1:
        raise AssertionError("the README should have one block that runs parallel over ssh")
    return found[0]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@unittest.skipIf(UNDER_WINE, "runs the native program on the hosts")
@unittest.skipUnless(shutil.which("parallel") and shutil.which("rsync") and os.path.exists("/usr/sbin/sshd"),
                     "needs GNU parallel, rsync and an ssh server (scripts/remote.sh installs them)")
class Remote(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        d = self.tmp.name
        for key in ("host_key", "user_key"):
            status, _, err = run_command(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(d, key)])
            self.assertEqual(status, 0, err)
        shutil.copy(os.path.join(d, "user_key.pub"), os.path.join(d, "authorized_keys"))
        # Each host finds tarnex on its PATH, as the README asks.
        bin_dir = os.path.join(d, "bin")
        os.mkdir(bin_dir)
        os.symlink(TARNEX[0], os.path.join(bin_dir, "tarnex"))
        # Where a host keeps the files of its jobs: under .parallel/tmp of
        # the home where ssh lands, this user's own here.
        self.jobs_dir = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".parallel", "tmp")
        self.jobs_before = self.host_jobs()
        os.makedirs("/run/sshd", exist_ok=True)
        ssh_config = []
        self.logs = []
        servers = Processes(900).__enter__()
        self.addCleanup(servers.__exit__, None, None, None)
        for n, address in enumerate(HOSTS, 1):
            port = free_port()
            log = os.path.join(d, "sshd%d.log" % n)
            config = os.path.join(d, "sshd%d.config" % n)
            with open(config, "w") as f:
                f.write("ListenAddress %s:%d\n" % (address, port) +
                        "HostKey %s/host_key\n" % d +
                        "AuthorizedKeysFile %s/authorized_keys\n" % d +
                        "PidFile %s/sshd%d.pid\n" % (d, n) +
                        "UsePAM no\nStrictModes no\nPasswordAuthentication no\nLogLevel VERBOSE\n" +
                        "SetEnv PATH=%s:/usr/bin:/bin\n" % bin_dir)
            # -D keeps each server a child of ours, to be ended with the test.
            servers.start(["/usr/sbin/sshd", "-D", "-f", config, "-E", log])
            self.logs.append(log)
            ssh_config.append("Host host%d\n  HostName %s\n  Port %d\n" % (n, address, port))
        ssh_config.append("Host *\n  IdentityFile %s/user_key\n  IdentitiesOnly yes\n"
                          "  StrictHostKeyChecking no\n  UserKnownHostsFile /dev/null\n  LogLevel ERROR\n" % d)
        with open(os.path.join(d, "ssh_config"), "w") as f:
            f.write("".join(ssh_config))
        self.ssh = "ssh -F %s/ssh_config" % d
        for n in range(1, len(HOSTS) + 1):
            self.wait_for_host("host%d" % n)

    def host_jobs(self):
        if not os.path.isdir(self.jobs_dir):
            return set()
        return set(n for n in os.listdir(self.jobs_dir) if n != "sshlogin")

    def wait_for_host(self, host):
        for _ in range(50):
            status, _, err = run_command(self.ssh.split() + [host, "true"], seconds=30)
            if status == 0:
                return
            time.sleep(0.1)
        self.fail("ssh to %s: %r" % (host, err))

    def test_readme_command_converts_on_every_host(self):
        work = os.path.join(self.tmp.name, "work")
        texts = {}
        for k in range(12):
            name = os.path.join("sub dir" if k % 3 == 0 else ".", "file %d.txt" % k)
            texts[name] = ("%d 行目の漢字とｶﾅ\r\n" % k).encode("shift_jis") * (k * 500 + 1)
        for name, raw in texts.items():
            os.makedirs(os.path.join(work, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(work, name), "wb") as f:
                f.write(raw)
        # The hosts are host1 and host2 in the ssh configuration that
        # PARALLEL_SSH names, as a user's would be in ~/.ssh/config.
        env = dict(os.environ, PARALLEL_SSH=self.ssh, PARALLEL_HOME=os.path.join(self.tmp.name, "parallel"))
        status, _, err = run_command(["bash", "-euo", "pipefail", "-c", readme_command()], seconds=300,
                                     cwd=work, env=env)
        self.assertEqual(status, 0, err)
        for name, raw in texts.items():
            with open(os.path.join(work, name + ".jis"), "rb") as f:
                self.assertEqual(f.read(), expected(raw), name)
        for log in self.logs:
            with open(log) as f:
                self.assertIn("Accepted publickey", f.read(), log)
        self.assertEqual(self.host_jobs() - self.jobs_before, set())


if __name__ == "__main__":
    unittest.main()
