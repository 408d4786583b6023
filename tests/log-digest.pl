#!/usr/bin/env perl
# What explains a JUnit run whose first lines were already shown live: the failed tests'
# tree lines and JUnit's closing "Failures" report, or the last lines where there is none;
# every line cut to a readable length. Exit code 0; prints nothing for a short log.
# usage: log-digest.pl <log> <lines already shown> <characters a line>
use strict;
use warnings;

my ($path, $shown, $chars) = @ARGV;
open(my $in, '<', $path) or die "$path: $!";
my @lines = <$in>;
close($in);
exit 0 if @lines <= $shown;

sub cut {
    my ($line) = @_;
    chomp $line;
    return length($line) > $chars ? substr($line, 0, $chars) . " [cut]\n" : "$line\n";
}

my @rest = @lines[$shown .. $#lines];
my ($report) = grep { $rest[$_] =~ /^Failures \(\d+\):/ } 0 .. $#rest;
print "[... ", scalar(@lines) - $shown, " more lines; the whole output: $path]\n";
for my $i (0 .. ($report // @rest) - 1) {
    next unless $rest[$i] =~ /\x{2718}|\xe2\x9c\x98/;    # JUnit's mark of a failed test
    my $to = $i + 4 < $#rest ? $i + 4 : $#rest;
    print cut($_) for @rest[$i .. $to];
    print "--\n";
}
my @tail = defined $report ? @rest[$report .. $#rest] : @rest[($#rest > 150 ? $#rest - 150 : 0) .. $#rest];
if (@tail > 250) {
    print cut($_) for @tail[0 .. 199];
    print "[... ", @tail - 250, " lines of the report cut]\n";
    @tail = @tail[$#tail - 49 .. $#tail];
}
print cut($_) for @tail;
