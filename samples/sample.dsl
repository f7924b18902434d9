/*
 * Corvane sample table: a small DSDT with a few of the faults the repair
 * pass knows, for trying the program.
 */
DefinitionBlock ("sample.aml", "DSDT", 1, "CORVNE", "SAMPLE", 0x00000001)
{
    Mutex (MUT0, 0x00)
    Name (BCLT, Package (0x02) {})
    Method (_WAK, 1, NotSerialized)
    {
        Acquire (MUT0, 0x1000)
        Store (Arg0, Local0)
        Release (MUT0)
        Return (Package (0x02) {Zero, Zero})
    }

    Scope (_SB)
    {
        Device (PCI0)
        {
            Name (_HID, EisaId ("PNP0A03"))
            Name (_CRS, ResourceTemplate ()
            {
                WordBusNumber (ResourceProducer, MinFixed, MaxFixed, PosDecode,
                    0x0000,             // Granularity
                    0x0000,             // Range Minimum
                    0x00FF,             // Range Maximum
                    0x0000,             // Translation Offset
                    0x0100,             // Length
                    ,, )
                DWordMemory (ResourceProducer, PosDecode, MinFixed, MaxFixed, Cacheable, ReadWrite,
                    0x00000000,         // Granularity
                    0x000A0000,         // Range Minimum
                    0x000BFFFF,         // Range Maximum
                    0x00000000,         // Translation Offset
                    0x00000000,         // Length
                    ,, , AddressRangeMemory, TypeStatic)
                IO (Decode16,
                    0x0CF8,             // Range Minimum
                    0x0CF8,             // Range Maximum
                    0x01,               // Alignment
                    0x08,               // Length
                    )
            })
        }
    }
}
