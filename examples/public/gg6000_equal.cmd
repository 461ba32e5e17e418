gg6000.txt
      0       : equal contributions = 0, unequal contributions = 1
Next line should specify drive and folder containing solver application:
../build/bin/
      1       : complete pedigree check = 1, else = 0
          50  : census size of selected group
   1.7000E-02 : maximum group coancestry constraint
      0 : no minimum = 0, minimum contribution specified = 1
Next line should specify switches for Quorv solver or rounding method for SOCP

      0 : output as txt = 0, output as csv = 1
      0 : clean up work files = 1, else = 0
