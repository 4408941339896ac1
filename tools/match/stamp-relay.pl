#!/usr/bin/perl
# Stands between the harness and an engine, passes every byte through
# unchanged, and logs each line with its time on the monotonic clock (the
# harness's own clock, so times compare directly with a dialogue's) to
# $STAMP_DIR/<pid>.log: "<ms> > <line>" to the engine, "<ms> < <line>" from it.
#
#   STAMP_ENGINE=/tmp/tess STAMP_DIR=/tmp/stamps \
#     node tools/match/match.js --engine tools/match/stamp-relay.pl ...
#
# A second, independent clock for the harness's: if the relay saw bestmove in
# time and the harness did not, the harness was late.
use strict;
use warnings;
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);
use IPC::Open2;
use IO::Select;

my $engine = $ENV{STAMP_ENGINE} or die "stamp-relay: set STAMP_ENGINE to the engine's path\n";
my $dir = $ENV{STAMP_DIR} || '/tmp';
my $pid = open2(my $from_engine, my $to_engine, $engine);
open(my $log, '>', "$dir/$$.log") or die "stamp-relay: $dir/$$.log: $!\n";
for my $fh ($log, $to_engine, \*STDOUT) { my $old = select($fh); $| = 1; select($old); }
print $log sprintf("%.3f # engine %s, pid %d\n", clock_gettime(CLOCK_MONOTONIC) * 1000, $engine, $pid);

my $sel = IO::Select->new(\*STDIN, $from_engine);
my %partial = (in => '', out => '');
OUTER: while (1) {
  for my $fh ($sel->can_read) {
    my $n = sysread($fh, my $buf, 65536);
    my $now = sprintf '%.3f', clock_gettime(CLOCK_MONOTONIC) * 1000;
    my ($key, $dirmark) = $fh == $from_engine ? ('out', '<') : ('in', '>');
    if (!$n) {
      last OUTER if $key eq 'out';
      close $to_engine;
      $sel->remove($fh);
      next;
    }
    # Pass on first, log after.
    syswrite($key eq 'out' ? \*STDOUT : $to_engine, $buf);
    $partial{$key} .= $buf;
    while ($partial{$key} =~ s/^(.*?)\r?\n//) { print $log "$now $dirmark $1\n"; }
  }
}
close $log;
waitpid($pid, 0);
exit($? & 127 ? 128 + ($? & 127) : $? >> 8);
